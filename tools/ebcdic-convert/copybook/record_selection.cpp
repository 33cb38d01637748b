/*
 * Reads the record type setting into a RecordSelection and then picks a layout for each record by
 * it. ChooseRecords does the checking once: it resolves record names, finds the field, makes sure
 * that the chosen layouts have a like item at the same bytes, and rewrites the wanted values into
 * the form that decoding gives. SelectLayout can therefore read the field before it knows the
 * layout, and compare plain strings. `selection` is assigned last, so a setting that is refused
 * leaves the caller's selection as it was.
 */
#include "copybook/record_selection.h"

#include "copybook/decimal_text.h"
#include "copybook/mixed_items.h"
#include "copybook/names.h"

namespace copybook {

namespace {

// Names match without regard to case, and the first layout that matches is taken.
int FindLayout(const Book& book, std::string_view name) {
    for (std::size_t i = 0; i < book.layouts.size(); ++i) {
        if (UpperCase(book.layouts[i].name()) == UpperCase(name)) return static_cast<int>(i);
    }
    return -1;
}

std::string LayoutNames(const Book& book) {
    std::string names;
    for (const Layout& layout : book.layouts) names += (names.empty() ? "" : ", ") + layout.name();
    return names;
}

// The elementary item named `name` (or a path NAME.NAME) in `layout`, or -1.
int FindField(const Layout& layout, std::string_view name, std::string& error) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(layout.items.size()); ++i) {
        const Item& item = layout.items[i];
        if (!item.elementary() || item.filler) continue;
        const std::string path = UpperCase(item.path);
        const std::string wanted = UpperCase(name);
        // The dot in front of a partial path keeps matches to whole names: ITEM.QTY finds
        // ORDER.ITEM.QTY but not ORDER.BIGITEM.QTY.
        const bool match = path == wanted || UpperCase(item.name) == wanted ||
                           (path.size() > wanted.size() && path.ends_with("." + wanted));
        if (!match) continue;
        // The result -2 means that the name is ambiguous and `error` is set, as against -1 for no
        // match. The search goes on after a first match to find this out.
        if (found >= 0) {
            error = "more than one item of " + layout.name() + " is named " + std::string(name);
            return -2;
        }
        found = i;
    }
    return found;
}

bool SamePlace(const Item& a, const Item& b) {
    // Compares storage and not names, since the field may be called something else in another
    // layout. One NumberFormat decodes the field for all of them, so the numeric attributes must
    // agree too.
    return a.offset == b.offset && a.size == b.size && a.kind == b.kind && a.digits == b.digits &&
           a.scale == b.scale && a.is_signed == b.is_signed && a.sign_leading == b.sign_leading &&
           a.sign_separate == b.sign_separate;
}

// Whether the item lies at the same place in every record: not in a table,
// nor after one whose length varies.
bool FixedPlace(const Layout& layout, int index) {
    for (int p = index; p >= 0; p = layout.items[p].parent) {
        if (layout.items[p].occurs()) return false;
    }
    for (int i = 0; i < index; ++i) {
        // A table whose end is at most `index` lies wholly before the item and would move it. One
        // that ends later contains the item, and the loop above has already ruled that out.
        if (layout.items[i].depending_on >= 0 && layout.items[i].end <= index) return false;
    }
    return true;
}

// The value as SelectLayout decodes it, for a numeric field.
bool CanonicalNumber(const NumberFormat& format, std::string_view value, std::string& text) {
    DecimalNumber number;
    if (!ParseDecimal(value.data(), value.size(), number)) return false;
    char digits[64];
    int count = 0;
    if (ScaledDigits(number, format.scale, 31, digits, count) != ScaleProblem::None) return false;
    char out[128];
    // No digits means zero, which is written as 0 and without a sign, so at scale 0 a setting of
    // -0 becomes 0.
    const bool negative = number.negative && count != 0;
    if (count == 0) digits[count++] = '0';
    // ChooseRecords passes the same string as `value` and `text`, so `text` may change only here,
    // once the digits are in `out`. On failure it is untouched and can still be quoted in the
    // message.
    text.assign(out, WriteDecimal(out, digits, count, format.scale, negative));
    return true;
}

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::string ChooseRecords(std::string_view spec, const Book& book, RecordSelection& selection) {
    RecordSelection chosen;
    // The first '=' splits the setting, so a value may hold further ones. Without any, the setting
    // is a record name or empty.
    const std::size_t equals = spec.find('=');
    if (equals == std::string_view::npos) {
        if (spec.empty()) {
            if (book.layouts.size() != 1) {
                return "the copybook has " + std::to_string(book.layouts.size()) + " records (" + LayoutNames(book) +
                       "): name one, or a field that tells them apart";
            }
            chosen.layouts.push_back(0);
        } else {
            const int layout = FindLayout(book, spec);
            if (layout < 0) return "the copybook has no record " + std::string(spec) + ", only " + LayoutNames(book);
            chosen.layouts.push_back(layout);
        }
        selection = std::move(chosen);
        return "";
    }
    chosen.by_field = true;
    chosen.field = std::string(spec.substr(0, equals));
    if (chosen.field.empty()) return "FIELD=VALUE:LAYOUT,... needs a field before '='";
    std::string_view rest = spec.substr(equals + 1);
    std::vector<std::pair<std::string, int>> raw;  // value, layout in the book
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view entry = rest.substr(0, comma);
        // The last colon splits an entry, so A:B:REC gives the value A:B and the layout REC. A
        // comma ends an entry wherever it stands, so no value can contain one.
        const std::size_t colon = entry.rfind(':');
        if (colon == std::string_view::npos || colon + 1 == entry.size()) {
            return std::string("'").append(entry).append("' is not VALUE:LAYOUT");
        }
        const std::string_view name = entry.substr(colon + 1);
        const int layout = FindLayout(book, name);
        if (layout < 0) return "the copybook has no record " + std::string(name) + ", only " + LayoutNames(book);
        raw.emplace_back(std::string(entry.substr(0, colon)), layout);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    for (const auto& [value, layout] : raw) {
        int index = -1;
        // A layout is listed once, in order of first mention, and values refer to it by position:
        // H:HDR,D:DET,X:DET gives the layouts HDR and DET with the indexes 0, 1 and 1.
        for (std::size_t k = 0; k < chosen.layouts.size(); ++k) {
            if (chosen.layouts[k] == layout) index = static_cast<int>(k);
        }
        if (index < 0) {
            index = static_cast<int>(chosen.layouts.size());
            chosen.layouts.push_back(layout);
        }
        chosen.values.emplace_back(value, index);
    }
    // The field is taken from the first layout that has it; every other
    // must hold an item just like it at the same place.
    const Item* field = nullptr;
    std::string error;
    for (int layout : chosen.layouts) {
        const int index = FindField(book.layouts[layout], chosen.field, error);
        if (index == -2) return error;
        if (index >= 0) {
            if (!FixedPlace(book.layouts[layout], index)) {
                return chosen.field + " lies in a table or after one of varying length, not at one place";
            }
            field = &book.layouts[layout].items[index];
            break;
        }
    }
    if (field == nullptr) return "no record given has an item named " + chosen.field;
    for (int layout : chosen.layouts) {
        const Layout& other = book.layouts[layout];
        bool found = false;
        for (const Item& item : other.items) found = found || (item.elementary() && SamePlace(item, *field));
        if (!found) {
            // Offsets count from 0 and the message from 1: offset 4 with size 3 reads as bytes 5
            // to 7.
            return other.name() + " has no item like " + chosen.field + " at bytes " + std::to_string(field->offset + 1) +
                   " to " + std::to_string(field->offset + field->size);
        }
    }
    chosen.offset = field->offset;
    chosen.size = field->size;
    chosen.text = field->text();
    chosen.pairs = field->kind == Kind::DoubleByte;
    // The float format passed here decides nothing, since floating-point fields are refused just
    // below.
    chosen.number = NumberFormatOf(*field, FloatFormat::Hexadecimal);
    if (field->kind == Kind::Float || field->kind == Kind::Double) {
        return chosen.field + " is a floating-point item; a record type is text or a decimal or binary integer";
    }
    // Brings the wanted values to the form SelectLayout produces, trimmed text or canonical
    // digits, because it compares them as strings.
    for (auto& [value, index] : chosen.values) {
        if (chosen.text) {
            value = std::string(TrimSpaces(value));
        } else if (!CanonicalNumber(chosen.number, value, value)) {
            return "'" + value + "' is not a value of " + chosen.field + " (PIC " + field->picture + ")";
        }
    }
    selection = std::move(chosen);
    return "";
}

int SelectLayout(const RecordSelection& selection, const TextTables& tables, const unsigned char* record,
                 std::size_t size, std::string& why) {
    // Without a field the selection holds a single layout, at index 0.
    if (!selection.by_field) return 0;
    // Must come before the field is read, as the record may end earlier than the field does.
    if (size < selection.offset + selection.size) {
        why = "the record is too short to hold " + selection.field;
        return -1;
    }
    const unsigned char* bytes = record + selection.offset;
    char text[160];
    std::size_t length = 0;
    if (selection.text) {
        std::string value;
        if (tables.page->double_byte == nullptr) {
            // Drops trailing space bytes before conversion, to match the trimmed values in the
            // selection.
            std::size_t end = selection.size;
            while (end > 0 && bytes[end - 1] == tables.space) --end;
            for (std::size_t i = 0; i < end; ++i) {
                value.append(tables.utf8[bytes[i]].bytes, tables.utf8[bytes[i]].length);
            }
        } else {
            // Given room for the longest text the item can decode to, then cut to what was
            // written. Trailing spaces are dropped here whatever the output settings say about
            // keeping them.
            value.resize(MostItemUtf8(selection.size));
            const ItemDecoding decoded =
                DecodeItemText(tables, selection.pairs ? ItemText::Pairs : ItemText::Mixed, bytes, selection.size,
                               true, reinterpret_cast<unsigned char*>(value.data()));
            if (!decoded.invalid.empty()) {
                why = selection.field + " holds no text (bytes " + HexBytes(bytes, selection.size) + "): " +
                      decoded.invalid;
                return -1;
            }
            value.resize(decoded.written);
        }
        // When a value is listed twice, the first entry wins.
        for (const auto& [wanted, index] : selection.values) {
            if (wanted == value) return index;
        }
        why = selection.field + " is '" + value + "', which names no record";
        return -1;
    }
    char* end = text;
    // DecodeNumber moves `end` past the digits it writes to `text`. Any status but Value ends
    // here, not just Invalid.
    if (DecodeNumber(selection.number, bytes, end) != FieldStatus::Value) {
        why = selection.field + " holds no number (bytes " + HexBytes(bytes, selection.size) + ")";
        return -1;
    }
    length = static_cast<std::size_t>(end - text);
    const std::string_view value(text, length);
    for (const auto& [wanted, index] : selection.values) {
        if (wanted == value) return index;
    }
    why = selection.field + " is " + std::string(value) + ", which names no record";
    return -1;
}

}  // namespace copybook
