/*
 * Turns the values given for one record into that record's bytes, starting from a template
 * prepared once in the constructor. For each record the caller runs Clear, then Assign and Length,
 * then Build; an assignment holds a pointer to its text, which must stay valid until Build
 * returns. BuildRecord settles which REDEFINES alternatives are written, lays down their default
 * images, encodes the live values, settles the DEPENDING ON counts and last removes unused
 * occurrences. Until that last step tables have their full length, so the layout's offsets hold
 * unchanged.
 */
#include "copybook/record_builder.h"

#include <charconv>
#include <cstring>

#include "copybook/field_encode.h"
#include "copybook/mixed_items.h"

namespace copybook {

// Keeps references to the layout and the text tables, which must outlive the builder. The work
// that depends on the layout alone is done here once.
RecordBuilder::RecordBuilder(const Layout& layout, const TextTables& tables, FloatFormat floats)
    : layout_(layout), tables_(tables), mixed_(tables.page->double_byte != nullptr) {
    const std::vector<Item>& items = layout.items;
    const std::size_t count = items.size();
    formats_.resize(count);
    alternative_of_.assign(count, -1);
    outer_alternative_.assign(count, -1);
    first_alternative_.assign(count, -1);
    images_.resize(count);
    chosen_.assign(count, -1);
    present_.assign(count, 0);
    // Marked in a pass of its own, because the loop below must know that an item is redefined
    // before it reaches the items that redefine it.
    std::vector<bool> redefined(count, false);
    for (const Item& item : items) {
        if (item.redefines >= 0) redefined[item.redefines] = true;
    }
    redefiners_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Item& item = items[i];
        if (item.numeric()) formats_[i] = NumberFormatOf(item, floats);
        // Reads what an earlier turn stored for the parent, so a group must come before its
        // children in layout.items.
        const int above = item.parent >= 0 ? alternative_of_[item.parent] : -1;
        if (redefined[i] || item.redefines >= 0) {
            alternative_of_[i] = static_cast<int>(i);
            outer_alternative_[i] = above;
            first_alternative_[i] = item.redefines >= 0 ? item.redefines : static_cast<int>(i);
            if (item.redefines >= 0) redefiners_[item.redefines].push_back(static_cast<int>(i));
            if (redefined[i]) sets_.push_back(static_cast<int>(i));
        } else {
            alternative_of_[i] = above;
        }
        // Tables are gathered in item order; BuildRecord relies on it when it closes up the record
        // from the back of this list.
        if (item.depending_on >= 0) tables_of_.push_back({static_cast<int>(i), item.depending_on});
    }
    // Spaces first, then zeros over the numeric items. WriteZeros passes over redefining items, so
    // a shared area starts with the defaults of the redefined item.
    template_.assign(layout.size, tables.space);
    WriteZeros(0, 0, template_.data());
    for (std::size_t i = 0; i < count; ++i) {
        const Item& item = items[i];
        if (item.redefines < 0) continue;
        // The area as INITIALIZE leaves it for this alternative.
        std::vector<unsigned char> image = template_;
        const std::size_t length = item.size * static_cast<std::size_t>(item.occurs() ? item.occurs_max : 1);
        // The copied template has the redefined item's zeros in this area; without the spaces they
        // would show through where this alternative holds text.
        std::memset(image.data() + item.offset, tables.space, length);
        WriteZeros(static_cast<int>(i), 0, image.data());
        images_[i].assign(image.begin() + static_cast<std::ptrdiff_t>(item.offset),
                          image.begin() + static_cast<std::ptrdiff_t>(item.offset + length));
    }
    for (int set : sets_) chosen_[set] = set;
}

// Writes zero into each numeric item of item `index` and below it, every
// occurrence, leaving the alternatives that redefine others (but `index`
// itself) as they are.
void RecordBuilder::WriteZeros(int index, std::size_t element_offset, unsigned char* image) const {
    const Item& item = layout_.items[index];
    const int occurrences = item.occurs() ? item.occurs_max : 1;
    for (int k = 0; k < occurrences; ++k) {
        // item.offset is that of the first occurrence, and element_offset adds up the steps
        // through the tables around it. In an outermost table of 10-byte elements, k = 2 passes 20
        // down, so a child at offset 4 is written at 24.
        const std::size_t offset = element_offset + item.size * static_cast<std::size_t>(k);
        if (item.numeric()) {
            EncodeZero(formats_[index], image + item.offset + offset);
            continue;
        }
        if (item.elementary()) continue;
        // Items lie in depth-first order and `end` is the index just past an item's last
        // descendant, so this goes from child to child and leaves deeper levels to the recursion.
        for (int child = index + 1; child < item.end; child = layout_.items[child].end) {
            if (layout_.items[child].redefines < 0) WriteZeros(child, offset, image);
        }
    }
}

void RecordBuilder::Clear() {
    // A length of -1 marks a table as having none given, and BuildRecord then checks no count
    // against it.
    assignments_.clear();
    for (Table& table : tables_of_) table.length = -1;
}

void RecordBuilder::Length(int item, int length, bool exact, std::uint32_t column) {
    for (Table& table : tables_of_) {
        if (table.item != item) continue;
        table.length = length;
        table.exact = exact;
        table.column = column;
    }
}

// Whether the item lies in the alternatives written.
bool RecordBuilder::Live(int item) const {
    // Climbs outward through nested alternatives, and one that was not chosen rules the item out.
    // If item 4 redefines item 1 and chosen_[1] is 4, items under 1 give false, while those under
    // 4 go on to the next alternative outward. chosen_ must be settled for the current record
    // first.
    for (int a = alternative_of_[item]; a >= 0; a = outer_alternative_[a]) {
        if (chosen_[first_alternative_[a]] != a) return false;
    }
    return true;
}

std::string RecordBuilder::PathOf(int index, std::uint32_t element_offset) const {
    std::vector<int> chain;
    for (int i = index; i >= 0; i = layout_.items[i].parent) chain.insert(chain.begin(), i);
    std::string path;
    std::size_t offset = element_offset;
    for (int i : chain) {
        const Item& item = layout_.items[i];
        if (item.filler && i != index) continue;
        if (!path.empty()) path += '.';
        path += item.filler ? "FILLER" : item.name;
        if (item.occurs()) {
            // Takes the offset apart from the outside in: 26 in an outer table of 20-byte elements
            // gives 26 / 20 = 1, shown as (2), and leaves 6; an inner table of 3-byte elements
            // then gives 6 / 3 = 2, shown as (3).
            const std::size_t occurrence = offset / item.size;
            offset -= occurrence * item.size;
            path += '(';
            path += std::to_string(occurrence + 1);
            path += ')';
        }
    }
    return path;
}

// A DEPENDING ON table by its path: no occurrence of it is meant, and it
// lies in no other table.
std::string RecordBuilder::TableOf(int item) const { return layout_.items[item].path; }

// Encodes a text item's value in a mixed page at `out`, `used` bytes of
// it, or says why not.
bool RecordBuilder::WriteMixedText(const Item& item, const Assignment& value, unsigned char* out, std::size_t& used,
                                   std::string& error) {
    const bool pairs = item.kind == Kind::DoubleByte;
    const ItemEncoding encoded = EncodeItemText(tables_, pairs ? ItemText::Pairs : ItemText::Mixed, value.text,
                                                value.length, out, item.size, scratch_);
    // Set even when the text is refused or too long, so the caller may pad by it only after a true
    // result.
    used = encoded.used;
    if (!encoded.refused.empty()) {
        error = encoded.refused;
    } else if (used > item.size && pairs) {
        error = "the text has " + std::to_string(used / 2) + " double-byte characters, more than the " +
                std::to_string(item.size / 2) + " of PIC " + item.picture;
    } else if (used > item.size) {
        error = "the text takes " + std::to_string(used) + " bytes with its shift-out and shift-in, more than the " +
                std::to_string(item.size) + " of PIC " + item.picture;
    } else {
        return true;
    }
    return false;
}

bool RecordBuilder::Write(const Assignment& value, unsigned char* record, std::string& error) {
    const Item& item = layout_.items[value.item];
    unsigned char* out = record + item.offset + value.element_offset;
    if (item.text()) {
        if (value.kind != ValueKind::String) {
            error = PathOf(value.item, value.element_offset) + ": " + std::string(value.text, value.length) +
                    " is a number, but PIC " + item.picture + " takes text";
            return false;
        }
        std::size_t used = 0;
        unsigned char space = tables_.space;
        if (mixed_) {
            if (!WriteMixedText(item, value, out, used, error)) {
                error = PathOf(value.item, value.element_offset) + ": " + error;
                return false;
            }
            // The padding is set byte by byte, which works for pairs because both bytes of the
            // double-byte space are the same.
            if (item.kind == Kind::DoubleByte) space = kPairSpaceByte;
        } else {
            const TextEncoding encoded = EncodeText(tables_, value.text, value.length, out, item.size, scratch_);
            if (!encoded.refused.empty()) {
                error = PathOf(value.item, value.element_offset) + ": " + encoded.refused;
                return false;
            }
            if (encoded.characters > item.size) {
                error = PathOf(value.item, value.element_offset) + ": the text has " +
                        std::to_string(encoded.characters) + " characters, more than the " +
                        std::to_string(item.size) + " of PIC " + item.picture;
                return false;
            }
            used = encoded.characters;
        }
        if (item.justified) {
            // The text was encoded at the left end, so it moves right and the gap is filled: 2
            // bytes in an item of 5 go to positions 3 and 4, and the first 3 become spaces. The
            // ranges may overlap, hence memmove. Both branches need `used` to be at most
            // item.size, as checked above, because the subtraction is unsigned.
            std::memmove(out + (item.size - used), out, used);
            std::memset(out, space, item.size - used);
        } else {
            std::memset(out + used, space, item.size - used);
        }
        return true;
    }
    if (value.kind != ValueKind::Number) {
        error = PathOf(value.item, value.element_offset) + ": a text, but " +
                (item.picture.empty() ? std::string(item.kind == Kind::Float ? "COMP-1" : "COMP-2")
                                      : "PIC " + item.picture) +
                " takes a number";
        return false;
    }
    const EncodeProblem problem = EncodeNumber(formats_[value.item], value.text, value.length, out);
    if (problem != EncodeProblem::None) {
        error = PathOf(value.item, value.element_offset) + ": " + std::string(value.text, value.length) + " " +
                DescribeProblem(problem, formats_[value.item], item.picture);
        return false;
    }
    return true;
}

bool RecordBuilder::BuildRecord(std::vector<unsigned char>& record, std::string& error, std::uint32_t& column) {
    record.assign(template_.begin(), template_.end());
    // A new stamp makes the marks of earlier records stale without clearing present_. When the
    // counter wraps to 0 old marks could match again, so they are wiped and it restarts at 1; 0
    // stands for never given.
    if (++stamp_ == 0) {
        present_.assign(present_.size(), 0);
        stamp_ = 1;
    }
    for (const Assignment& value : assignments_) {
        // A value also marks the alternatives around its own, so an outer one counts as given when
        // the value lies in a nested one.
        for (int a = alternative_of_[value.item]; a >= 0; a = outer_alternative_[a]) present_[a] = stamp_;
    }
    for (int set : sets_) {
        // The redefined item wins when it was given, or when no alternative was; otherwise the
        // first redefiner with a value does. With values in the second and third alternatives, the
        // second is written and Live drops the third's values below.
        chosen_[set] = set;
        if (present_[set] == stamp_) continue;
        for (int alternative : redefiners_[set]) {
            if (present_[alternative] == stamp_) {
                chosen_[set] = alternative;
                break;
            }
        }
    }
    // Runs after all choices are made, since Live reads chosen_. sets_ is in item order, so an
    // outer image goes down before that of a set nested in it; the other way round it would cover
    // the nested one.
    for (int set : sets_) {
        const int chosen = chosen_[set];
        if (chosen == set) continue;
        const int above = outer_alternative_[set];
        // A set inside an alternative that is not written must leave these bytes to the one that
        // is.
        if (above >= 0 && !Live(above)) continue;
        std::memcpy(record.data() + layout_.items[chosen].offset, images_[chosen].data(), images_[chosen].size());
    }
    for (const Assignment& value : assignments_) {
        if (!Live(value.item)) continue;
        if (!Write(value, record.data(), error)) {
            column = value.column;
            return false;
        }
    }
    for (std::size_t t = 0; t < tables_of_.size(); ++t) {
        const Table& table = tables_of_[t];
        const Item& item = layout_.items[table.item];
        const Item& count_item = layout_.items[table.count];
        const Assignment* given = nullptr;
        for (const Assignment& value : assignments_) {
            if (value.item == table.count) given = &value;
        }
        std::int64_t count = item.occurs_min;
        if (given != nullptr) {
            // The count is read back from the bytes just written, so the check sees what the
            // record holds and not the input's text.
            DecodeCount(formats_[table.count], record.data() + count_item.offset, count);
            column = given->column;
            // With a length of 3, an exact table accepts a count of 3 alone, while one that is not
            // exact also takes 5 and refuses 2.
            if (table.length >= 0 && (table.exact ? count != table.length : count < table.length)) {
                error = PathOf(table.count, 0) + " is " + std::to_string(count) + ", but " + TableOf(table.item) +
                        (table.exact ? " has " + std::to_string(table.length) + " elements"
                                     : " has values in element " + std::to_string(table.length));
                return false;
            }
        } else {
            // With neither a count nor a length given, the count stays at occurs_min.
            if (table.length >= 0) count = table.length;
            column = table.column;
        }
        if (count < item.occurs_min || count > item.occurs_max) {
            error = PathOf(table.count, 0) + " is " + std::to_string(count) + ", outside OCCURS " +
                    std::to_string(item.occurs_min) + " TO " + std::to_string(item.occurs_max) + " of " +
                    TableOf(table.item);
            return false;
        }
        if (given == nullptr) {
            // The range check above keeps the count within the OCCURS limits, so its digits fit
            // here.
            char text[16];
            const char* end = std::to_chars(text, text + sizeof text, count).ptr;
            const EncodeProblem problem = EncodeNumber(formats_[table.count], text, static_cast<std::size_t>(end - text),
                                                       record.data() + count_item.offset);
            if (problem != EncodeProblem::None) {
                error = PathOf(table.count, 0) + ": the count " + std::to_string(count) + " of " +
                        TableOf(table.item) + " " + DescribeProblem(problem, formats_[table.count], count_item.picture);
                return false;
            }
        }
        tables_of_[t].count_value = static_cast<int>(count);
    }
    // Without the occurrences past each count, the last table first so
    // that the earlier ones stay where they are.
    for (std::size_t t = tables_of_.size(); t-- > 0;) {
        const Item& item = layout_.items[tables_of_[t].item];
        const int count = tables_of_[t].count_value;
        // With offset 20, 10-byte elements, occurs_max 5 and a count of 2, start is 40 and unused
        // is 30: the bytes from 70 on move down to 40 and the record loses 30 bytes. A full table
        // has 0 unused and changes nothing.
        const std::size_t start = item.offset + item.size * static_cast<std::size_t>(count);
        const std::size_t unused = item.size * static_cast<std::size_t>(item.occurs_max - count);
        std::memmove(record.data() + start, record.data() + start + unused, record.size() - start - unused);
        record.resize(record.size() - unused);
    }
    return true;
}

}  // namespace copybook
