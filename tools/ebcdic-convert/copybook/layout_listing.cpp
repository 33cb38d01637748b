/*
 * Turns a parsed copybook into a plain-text table. ListLayouts works in two passes: it first
 * formats each item into a row of strings while tracking the widest cell of the padded columns,
 * then pads and joins the rows, since no line can be laid out before the final widths are known.
 * DescribeUsage sees one item alone, so ListLayouts itself adds OCCURS and REDEFINES, which may
 * name other items, found by index in the same layout.
 */
#include "copybook/layout_listing.h"

#include <algorithm>
#include <vector>

#include "copybook/storage.h"

namespace copybook {

namespace {

const char* UsageName(Kind kind) {
    switch (kind) {
    case Kind::Group: return "GROUP";
    // Both are shown as DISPLAY; the picture printed after it tells them apart.
    case Kind::Text:
    case Kind::Zoned: return "DISPLAY";
    case Kind::DoubleByte: return "DISPLAY-1";
    case Kind::Packed: return "PACKED-DECIMAL";
    case Kind::Binary: return "BINARY";
    case Kind::NativeBinary: return "COMP-5";
    case Kind::Float: return "COMP-1";
    case Kind::Double: return "COMP-2";
    }
    return "";
}

int Depth(const Layout& layout, const Item& item) {
    int depth = 0;
    // Counted from the parent chain, not from level numbers, which may skip (01, 05, 10). The
    // record's parent is -1, so it has depth 0.
    for (int p = item.parent; p >= 0; p = layout.items[p].parent) ++depth;
    return depth;
}


std::string Padded(const std::string& text, std::size_t width, bool right) {
    // Returning early also keeps the unsigned subtraction below from wrapping around.
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

}  // namespace

std::string DescribeUsage(const Item& item) {
    std::string text = UsageName(item.kind);
    if (!item.picture.empty()) text += " " + item.picture;
    // COMP-1 and COMP-2 have no picture, so a digit count would say nothing.
    if (item.numeric() && item.kind != Kind::Float && item.kind != Kind::Double) {
        text += ", " + std::to_string(item.digits) + (item.digits == 1 ? " digit" : " digits");
        if (item.scale != 0) text += ", scale " + std::to_string(item.scale);
        if (item.is_signed) {
            // Only zoned items have a choice of sign position; packed and binary items just say
            // signed.
            text += item.kind != Kind::Zoned ? ", signed"
                    : std::string(", sign ") + (item.sign_leading ? "leading" : "trailing") +
                          (item.sign_separate ? " separate" : "");
        }
    }
    if (item.justified) text += ", JUSTIFIED RIGHT";
    if (item.blank_when_zero) text += ", BLANK WHEN ZERO";
    if (Alignment(item) > 1) {
        text += ", SYNCHRONIZED";
        if (item.slack != 0) text += " after " + std::to_string(item.slack) + " slack byte" + (item.slack == 1 ? "" : "s");
    }
    return text;
}

std::string ListLayouts(const Book& book) {
    struct Row {
        std::string name, start, end, length, usage;
    };
    std::vector<Row> rows;
    Row header{"LEVEL NAME", "START", "END", "LENGTH", "USAGE"};
    std::size_t widths[4] = {header.name.size(), header.start.size(), header.end.size(), header.length.size()};
    for (const Layout& layout : book.layouts) {
        for (const Item& item : layout.items) {
            Row row;
            row.name = std::string(2 * static_cast<std::size_t>(Depth(layout, item)), ' ') + LevelText(item.level) + " " +
                       (item.filler ? "FILLER" : item.name);
            // Offsets count from 0 and the listing from 1 with an inclusive end: offset 4 and size
            // 3 give 5 to 7.
            row.start = std::to_string(item.offset + 1);
            row.end = std::to_string(item.offset + item.size);
            row.length = std::to_string(item.size);
            row.usage = DescribeUsage(item);
            if (item.occurs()) {
                row.usage += item.depending_on >= 0
                                 ? ", OCCURS " + std::to_string(item.occurs_min) + " TO " +
                                       std::to_string(item.occurs_max) + " DEPENDING ON " +
                                       layout.items[item.depending_on].name
                                 : ", OCCURS " + std::to_string(item.occurs_max);
            }
            if (item.redefines >= 0) row.usage += ", REDEFINES " + layout.items[item.redefines].name;
            widths[0] = std::max(widths[0], row.name.size());
            widths[1] = std::max(widths[1], row.start.size());
            widths[2] = std::max(widths[2], row.end.size());
            widths[3] = std::max(widths[3], row.length.size());
            // The widths must be taken before this line, as the move may leave the row's strings
            // empty.
            rows.push_back(std::move(row));
        }
    }
    std::string listing;
    // Names are padded on the right and numbers on the left, so that digits line up. Usage comes
    // last and needs no width.
    const auto add = [&](const Row& row) {
        listing += Padded(row.name, widths[0], false) + "  " + Padded(row.start, widths[1], true) + "  " +
                   Padded(row.end, widths[2], true) + "  " + Padded(row.length, widths[3], true) + "  " + row.usage +
                   "\n";
    };
    add(header);
    for (const Row& row : rows) add(row);
    return listing;
}

}  // namespace copybook
