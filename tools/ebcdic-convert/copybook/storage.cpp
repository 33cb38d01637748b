#include "copybook/storage.h"

#include <algorithm>

#include "copybook/source_error.h"

namespace copybook {

namespace {

Position Where(const Item& item) { return {item.file, item.line, item.column}; }

std::string NameOf(const Item& item) { return item.filler ? "FILLER" : item.name; }

// Lays out the items in order, as the compiler does: each at the end of
// the one before, back at the start of what it redefines, and after the
// slack bytes its alignment asks for.
class Allocator {
public:
    explicit Allocator(Layout& layout) : items_(layout.items) {}

    void Run() {
        Place(0);
        if (items_[0].size > kMostRecordBytes) {
            throw SourceError(Where(items_[0]), NameOf(items_[0]) + " is " + std::to_string(items_[0].size) +
                                                    " bytes long; records of more than " +
                                                    std::to_string(kMostRecordBytes) + " bytes are not supported");
        }
    }

private:
    // Places item `index` and its subordinates at `cursor_` and moves the
    // cursor past all its occurrences.
    void Place(int index) {
        Item& item = items_[index];
        std::size_t area_end = 0;
        if (item.redefines >= 0) {
            const Item& object = items_[item.redefines];
            cursor_ = object.offset;
            area_end = object.offset + object.size;
        }
        if (item.kind == Kind::Group) {
            item.offset = cursor_;
            pending_.push_back(index);
            for (int child = index + 1; child < item.end; child = items_[child].end) Place(child);
            // A group with nothing placed in it yet is still pending.
            pending_.erase(std::remove(pending_.begin(), pending_.end(), index), pending_.end());
            item.size = cursor_ - item.offset;
            if (item.occurs()) {
                // Slack at the end of each occurrence keeps the next one's
                // items on their boundaries.
                const std::size_t boundary = LargestAlignment(index);
                item.size += (boundary - item.size % boundary) % boundary;
            }
        } else {
            const std::size_t boundary = Alignment(item);
            const std::size_t slack = (boundary - cursor_ % boundary) % boundary;
            if (slack != 0) AddSlack(index, slack);
            item.offset = cursor_;
            for (int group : pending_) items_[group].offset = cursor_;
            pending_.clear();
            last_elementary_ = index;
        }
        Check(item);
        cursor_ = item.offset + item.size * static_cast<std::size_t>(item.occurs() ? item.occurs_max : 1);
        if (cursor_ > kMostRecordBytes) {
            throw SourceError(Where(item), NameOf(item) + " ends past " + std::to_string(kMostRecordBytes) +
                                               " bytes, more than records of this tool hold");
        }
        if (item.redefines >= 0) {
            const Item& object = items_[item.redefines];
            if (cursor_ > area_end && object.parent >= 0) {
                throw SourceError(Where(item), NameOf(item) + " is " + std::to_string(cursor_ - item.offset) +
                                                   " bytes long, longer than the " + std::to_string(object.size) +
                                                   " of " + NameOf(object) + ", which it redefines");
            }
            cursor_ = std::max(cursor_, area_end);
        }
    }

    // IBM's slack bytes go right after the elementary item before the
    // aligned one, at that item's level: they lengthen the groups that
    // hold the item before but not the aligned one, up to a table (whose
    // occurrences keep their length), and the groups that start with the
    // aligned item start after them.
    void AddSlack(int index, std::size_t slack) {
        items_[index].slack = slack;
        cursor_ += slack;
        if (last_elementary_ < 0) return;
        for (int p = items_[last_elementary_].parent; p >= 0; p = items_[p].parent) {
            if (index < items_[p].end) break;  // it holds the aligned item too
            if (items_[p].occurs()) break;
            items_[p].size += slack;
        }
    }

    std::size_t LargestAlignment(int group) const {
        std::size_t largest = 1;
        for (int i = group + 1; i < items_[group].end; ++i) largest = std::max(largest, Alignment(items_[i]));
        return largest;
    }

    void Check(const Item& item) const {
        if (item.depending_on < 0) return;
        for (int p = item.parent; p >= 0; p = items_[p].parent) {
            if (items_[p].occurs()) {
                throw SourceError(Where(item), "OCCURS DEPENDING ON inside another table is not supported");
            }
            if (items_[p].redefines >= 0 || items_[p].in_alternative) {
                throw SourceError(Where(item), "OCCURS DEPENDING ON inside a REDEFINES alternative is not supported");
            }
        }
        if (item.in_alternative) {
            throw SourceError(Where(item), "OCCURS DEPENDING ON inside a REDEFINES alternative is not supported");
        }
        const Item& count = items_[item.depending_on];
        for (int p = count.parent; p >= 0; p = items_[p].parent) {
            if (items_[p].occurs()) {
                throw SourceError(Where(item), "the DEPENDING ON count " + count.name + " is inside a table");
            }
        }
        for (int i = static_cast<int>(&item - items_.data()) + 1; i < item.end; ++i) {
            if (items_[i].depending_on >= 0) {
                throw SourceError(Where(items_[i]), "OCCURS DEPENDING ON inside another table is not supported");
            }
        }
    }

    std::vector<Item>& items_;
    std::size_t cursor_ = 0;
    std::vector<int> pending_;  // groups that start where the next elementary item does
    int last_elementary_ = -1;
};

}  // namespace

std::size_t BinarySize(int digits) { return digits <= 4 ? 2 : digits <= 9 ? 4 : 8; }

std::size_t Alignment(const Item& item) {
    if (!item.synchronized) return 1;
    switch (item.kind) {
    case Kind::Binary:
    case Kind::NativeBinary:
        return item.digits <= 4 ? 2 : 4;
    case Kind::Float:
        return 4;
    case Kind::Double:
        return 8;
    default:
        return 1;
    }
}

void AllocateStorage(Layout& layout) {
    Allocator(layout).Run();
    layout.size = layout.items[0].size;
    std::size_t unused = 0;
    for (const Item& item : layout.items) {
        if (item.depending_on >= 0) {
            unused += item.size * static_cast<std::size_t>(item.occurs_max - item.occurs_min);
        }
    }
    layout.min_size = layout.size - unused;
}

}  // namespace copybook
