/*
 * Turns parsed options into a copybook conversion that is ready to run, and words the counts
 * reported after it. SetUpCopybook parses the book, chooses its records, checks that the code page
 * can carry their text, fills the decode and encode settings and last settles the framing; the
 * first failure ends the sequence with a message. The chosen records are indexes into the book's
 * layouts, so both checks and CountsText look them up through LayoutOf, and the selection must be
 * filled before any of them runs.
 */
#include "cli/copybook_setup.h"

#include <algorithm>

#include "common/quoted.h"
#include "records/record_framer.h"
#include "records/record_settings.h"

namespace {

// The index is not range-checked: it has to come from the selection made for this same book. The
// reference lives as long as the book does.
const copybook::Layout& LayoutOf(const CopybookConversion& conversion, int index) {
    return conversion.book->layouts[static_cast<std::size_t>(index)];
}

// Checks the framing against the layouts that records take: fixed records
// must be as long as each of them, other records must hold the longest.
// Without --records, records are fixed at the layouts' length.
std::string CheckFraming(const Options& options, CopybookConversion& conversion) {
    const std::vector<int>& layouts = conversion.selection.layouts;
    // Needs at least one chosen layout, since front() of an empty vector is undefined.
    const copybook::Layout& first = LayoutOf(conversion, layouts.front());
    RecordSettings& records = conversion.records;
    if (options.records) {
        records = *options.records;
    } else {
        records.format = RecordFormat::Fixed;
        // The size is capped before the cast, so a huge layout cannot overflow the 32-bit length;
        // the loop below still refuses it by its real size.
        records.record_length = static_cast<std::int32_t>(std::min<std::size_t>(first.size, kMaxRecordBytes));
    }
    // Set after the copy above, which would otherwise overwrite it. The crlf option already
    // includes the CR LF default of CSV, which the --records settings know nothing of.
    records.line_end = options.copybook->crlf ? LineEnd::CrLf : LineEnd::Lf;
    if (records.format == RecordFormat::Fixed) {
        for (const int index : layouts) {
            const copybook::Layout& layout = LayoutOf(conversion, index);
            // Tested before the sizes, because no single fixed length fits a record that varies.
            if (layout.variable()) {
                return "the record " + layout.name() +
                       " varies in length (OCCURS DEPENDING ON): give --records variable, blocked or spanned";
            }
            if (layout.size > static_cast<std::size_t>(kMaxRecordBytes)) {
                return "the record " + layout.name() + " holds " + ByteCount(layout.size) +
                       ", more than a fixed record holds: give --records variable, blocked or spanned";
            }
            // With fixed:80, a layout of 100 bytes stops here. Layouts that pass all equal the
            // given length, so the comparison with the first layout below can fail only without
            // --records.
            if (options.records && layout.size != static_cast<std::size_t>(records.record_length)) {
                return "--records " + FormatName(records) + ": the record " + layout.name() + " holds " +
                       ByteCount(layout.size);
            }
            if (layout.size != first.size) {
                return "the records " + first.name() + " (" + ByteCount(first.size) + ") and " + layout.name() +
                       " (" + ByteCount(layout.size) + ") differ in length: give --records variable, blocked or "
                       "spanned";
            }
        }
        return {};
    }
    if (records.format == RecordFormat::Spanned) return {};
    const auto most = static_cast<std::size_t>(MaxRecordData(records));
    for (const int index : layouts) {
        const copybook::Layout& layout = LayoutOf(conversion, index);
        if (layout.size > most) {
            return "--records " + FormatName(records) + ": the record " + layout.name() + " holds up to " +
                   ByteCount(layout.size) + ", and a record here at most " + ByteCount(most) +
                   " (spanned records hold any)";
        }
    }
    return {};
}

// A double-byte item needs a page with pairs.
std::string CheckPairs(const Options& options, const CopybookConversion& conversion) {
    // The page must be set. Argument parsing sees to that for a conversion with a copybook,
    // falling back to 037, but leaves the page options unread under --layout.
    const CodePage& page = *options.conversion.page;
    if (page.double_byte != nullptr) return {};
    for (const int index : conversion.selection.layouts) {
        for (const copybook::Item& item : LayoutOf(conversion, index).items) {
            if (item.kind != copybook::Kind::DoubleByte) continue;
            return std::string("code page ") + page.name + " has no double-byte pairs, which " +
                   (item.filler ? "FILLER" : item.path) + " (PIC " + item.picture +
                   ") holds: give --code-page a mixed page, such as 930, 933, 935 or 937";
        }
    }
    return {};
}

}  // namespace

CopybookSetUp SetUpCopybook(const Options& options) {
    const CopybookOptions& settings = *options.copybook;
    CopybookSetUp set_up;
    set_up.parsed = copybook::ParseCopybookFile(settings.path, settings.source);
    if (!set_up.parsed.ok()) {
        set_up.error = set_up.parsed.error;
        return set_up;
    }
    CopybookConversion& conversion = set_up.conversion;
    conversion.book = &set_up.parsed.book;
    // From here on an error is blamed on the options, while a parse failure above has returned
    // with usage still false. The flag is cleared at the end if every check passes.
    set_up.usage = true;
    if (std::string error = copybook::ChooseRecords(settings.record_type, *conversion.book, conversion.selection);
        !error.empty()) {
        // Without a --record-type there is no option value to quote, so the message names the
        // copybook and points to the missing option.
        set_up.error = settings.record_type.empty() ? Quoted(settings.path) + ": " + error + " (--record-type)"
                                                    : "--record-type " + Quoted(settings.record_type) + ": " + error;
        return set_up;
    }
    copybook::MakeTextTables(options.conversion.page->name, conversion.tables);
    if (set_up.error = CheckPairs(options, conversion); !set_up.error.empty()) return set_up;
    conversion.decode = {settings.format, settings.floats, settings.keep_spaces, settings.null_on_invalid,
                         settings.crlf};
    conversion.encode = {settings.format, settings.floats};
    set_up.error = CheckFraming(options, conversion);
    if (set_up.error.empty()) set_up.usage = false;
    return set_up;
}

// Returns an empty string when both counts are zero. Otherwise it holds one or two lines, with a
// newline between them but none at the end.
std::string CountsText(const CopybookConversion& conversion, const CopybookCounts& counts) {
    std::string text;
    if (counts.invalid_nulls > 0) {
        text += std::to_string(counts.invalid_nulls) + (counts.invalid_nulls == 1 ? " value" : " values") +
                " written as null for invalid data";
    }
    if (counts.skipped > 0) {
        if (!text.empty()) text += "\n";
        text += std::to_string(counts.skipped) + (counts.skipped == 1 ? " record" : " records") +
                " of other layouts left out of the CSV, which holds " +
                LayoutOf(conversion, conversion.selection.layouts.front()).name() + ":";
        const char* separator = " ";
        // by_layout runs parallel to the selected layouts, and entry 0 is the layout the CSV
        // holds, so the skipped ones start at 1. With layouts A, B, C, D and counts 9, 2, 0, 1,
        // the line ends in "A: B 2, D 1".
        for (std::size_t i = 1; i < counts.by_layout.size(); ++i) {
            if (counts.by_layout[i] == 0) continue;
            text += separator + LayoutOf(conversion, conversion.selection.layouts[i]).name() + " " +
                    std::to_string(counts.by_layout[i]);
            separator = ", ";
        }
    }
    return text;
}
