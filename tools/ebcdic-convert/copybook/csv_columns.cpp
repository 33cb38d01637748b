/*
 * Lists a record's CSV columns in two passes. The first groups the named elementary items by
 * upper-cased name and gives each the shortest qualified name that sets it apart from its
 * namesakes. The second walks the item tree from the record down and adds a column for each
 * occurrence, looking that name up by item index, so the names must be complete before the walk
 * starts.
 */
#include "copybook/csv_columns.h"

#include <algorithm>
#include <map>
#include <string>

#include "copybook/names.h"

namespace copybook {

namespace {

// The names from the item up to below the record, nearest first.
std::vector<std::string> NamesUp(const Layout& layout, int index) {
    std::vector<std::string> names{layout.items[index].name};
    // Stops above index 0: the record's own name never qualifies a column.
    for (int p = layout.items[index].parent; p > 0; p = layout.items[p].parent) {
        if (!layout.items[p].filler) names.push_back(layout.items[p].name);
    }
    return names;
}

std::string Qualified(const std::vector<std::string>& names, std::size_t count) {
    std::string text;
    // The names come nearest first, so they are joined from the back: {CITY, ADDRESS} with count 2
    // gives ADDRESS.CITY.
    for (std::size_t k = std::min(count, names.size()); k-- > 0;) {
        text += names[k];
        if (k != 0) text += '.';
    }
    return text;
}

// Adds the columns of item `index` and the items below it, in the order
// the record holds them: a table's occurrences one after the other.
class ColumnWalk {
public:
    ColumnWalk(const Layout& layout, std::vector<CsvColumn>& columns) : layout_(layout), columns_(columns) {}

    void Walk(int index, std::size_t offset, const std::string& subscripts, int table, int element) {
        const Item& item = layout_.items[index];
        // An unnamed table gives no columns at all, while an unnamed group that does not repeat
        // still passes its named children on.
        if (item.filler && item.occurs()) return;
        if (!item.occurs()) {
            WalkOccurrence(index, offset, subscripts, table, element);
            return;
        }
        for (int k = 0; k < item.occurs_max; ++k) {
            const bool depending = item.depending_on >= 0;
            // In a table of 20-byte elements that holds a table of 5-byte ones, outer k = 1 and
            // inner k = 2 give offset 20 + 10 = 30 and subscripts _2_3. A fixed table hands down
            // the DEPENDING ON table around it; one with its own count replaces it.
            WalkOccurrence(index, offset + item.size * static_cast<std::size_t>(k),
                           subscripts + "_" + std::to_string(k + 1), depending ? index : table,
                           depending ? k : element);
        }
    }

    std::map<int, std::string> names;  // each elementary item's qualified name

private:
    void WalkOccurrence(int index, std::size_t offset, const std::string& subscripts, int table, int element) {
        const Item& item = layout_.items[index];
        if (item.elementary()) {
            if (item.filler) return;
            CsvColumn column;
            column.header = names[index] + subscripts;
            column.item = index;
            column.element_offset = offset;
            column.depending_table = table;
            column.element = element;
            columns_.push_back(std::move(column));
            return;
        }
        for (int child = index + 1; child < item.end; child = layout_.items[child].end) {
            Walk(child, offset, subscripts, table, element);
        }
    }

    const Layout& layout_;
    std::vector<CsvColumn>& columns_;
};

}  // namespace

std::vector<CsvColumn> CsvColumns(const Layout& layout) {
    std::map<std::string, std::vector<int>> by_name;
    for (int i = 0; i < static_cast<int>(layout.items.size()); ++i) {
        const Item& item = layout.items[i];
        if (item.elementary() && !item.filler) by_name[UpperCase(item.name)].push_back(i);
    }
    std::vector<CsvColumn> columns;
    ColumnWalk walk(layout, columns);
    for (const auto& [name, namesakes] : by_name) {
        for (int index : namesakes) {
            const std::vector<std::string> names = NamesUp(layout, index);
            // The fewest names up that tell the item from each namesake.
            std::size_t count = 1;
            // The count carries over from one namesake to the next and only grows.
            for (int other : namesakes) {
                if (other == index) continue;
                const std::vector<std::string> theirs = NamesUp(layout, other);
                while (count < names.size() && UpperCase(Qualified(names, count)) == UpperCase(Qualified(theirs, count))) {
                    ++count;
                }
            }
            walk.names[index] = Qualified(names, count);
        }
    }
    walk.Walk(0, 0, "", -1, 0);
    return columns;
}

}  // namespace copybook
