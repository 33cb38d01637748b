#include "cli/program.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli/copybook_setup.h"
#include "code_pages/byte_tables.h"
#include "code_pages/code_pages.h"
#include "files/console.h"
#include "common/direction.h"
#include "files/file_io.h"
#include "files/interrupt.h"
#include "cli/options.h"
#include "files/output_file.h"
#include "streaming/progress.h"
#include "common/quoted.h"
#include "copybook/layout_listing.h"
#include "streaming/copybook_stream.h"
#include "streaming/record_stream.h"
#include "translate.h"
#include "streaming/translate_stream.h"
#include "streaming/utf8_stream.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void Fail(const std::string& message) { PrintError("ebcdic-convert: " + message); }

std::string Named(const std::string& path) { return path == "-" ? "standard input" : Quoted(path); }

std::string TableText(const TranslationTable& table) {
    std::string text = "   ";
    char cell[8];
    for (int column = 0; column < 16; ++column) {
        std::snprintf(cell, sizeof cell, " _%X", column);
        text += cell;
    }
    text += "\n";
    for (int row = 0; row < 16; ++row) {
        std::snprintf(cell, sizeof cell, "%X_ ", row);
        text += cell;
        for (int column = 0; column < 16; ++column) {
            std::snprintf(cell, sizeof cell, " %02X", table[row * 16 + column]);
            text += cell;
        }
        text += "\n";
    }
    return text;
}

// The page's grid for the direction, and what its euro slot stands for.
std::string PageTableText(const Options& options) {
    const Conversion& conversion = options.conversion;
    const ByteTables tables = TablesFor(conversion.page, conversion.swap_lf_nl);
    const bool to_ebcdic = options.direction == Direction::ToEbcdic;
    std::string text = TableText(to_ebcdic ? tables.to_ebcdic : tables.from_ebcdic);
    if (conversion.page != nullptr && conversion.page->euro) {
        text += "A4 on the ASCII side stands for U+20AC (euro sign); U+00A4 has no byte here.\n";
    }
    return text;
}

std::string CodePageList() {
    std::string text = "dll   the tables of ebcdic.dll (the default): bytes on both sides\n";
    for (const CodePage& page : kCodePages) {
        std::string name = page.name;
        name.resize(6, ' ');
        text += name + page.serves + "\n";
    }
    return text;
}

// Prints the help, the version or a table on standard output.
int Print(const std::string& text) {
    std::string reason;
    bool broken_pipe = false;
    if (WriteText(AsStarted(1), text, reason, broken_pipe)) return 0;
    if (!broken_pipe) Fail("cannot write standard output: " + reason);
    return kExitFailure;
}

// Bytes for bytes or UTF-8, records to lines and back, or records through
// their copybook to JSON Lines or CSV and back.
StreamOutcome Stream(const Options& options, const TextEdge& edge, const CopybookSetUp* copybook,
                     const Endpoints& ends, CopybookCounts& counts) {
    const bool to_ebcdic = options.direction == Direction::ToEbcdic;
    if (copybook != nullptr) return CopybookStream(options.direction, copybook->conversion, ends, counts);
    if (options.records) return RecordStream(options.direction, *options.records, edge, ends);
    if (edge.utf8_page != nullptr) return Utf8Stream(edge, to_ebcdic, ends);
    return TranslateStream(to_ebcdic ? edge.tables.to_ebcdic : edge.tables.from_ebcdic, ends);
}

// What went wrong in the stream, in a message; "" when nothing did, or when
// the reader went away (head), which is no error worth a message.
std::string StreamFailure(const Options& options, const StreamOutcome& outcome, const OutputFile& output) {
    switch (outcome.failure) {
        case Failure::None: break;
        case Failure::Read: return "cannot read " + Named(options.input) + ": " + outcome.error;
        case Failure::MalformedInput: return Named(options.input) + ": " + outcome.error;
        case Failure::Write:
            if (!outcome.broken_pipe) return "cannot write " + output.name() + ": " + outcome.error;
            break;
    }
    return {};
}

ProgressUnits ProgressUnitsOf(const Options& options) {
    if (!options.records && !options.copybook) return ProgressUnits::Bytes;
    return options.direction == Direction::ToAscii ? ProgressUnits::RecordsIn : ProgressUnits::LinesIn;
}

// What the count of substitutes counts, after the number.
std::string SubstitutesWritten(const Options& options) {
    const bool mixed = options.conversion.page->double_byte != nullptr;
    if (options.direction == Direction::ToEbcdic) {
        return std::string(mixed ? " substitutes written, EBCDIC SUB (0x3F) or the double-byte 0xFEFE"
                                 : " EBCDIC SUB (0x3F) written") +
               ": one for each character the page lacks and each ill-formed UTF-8 sequence";
    }
    return mixed ? " substitutes written, U+001A for a single byte and U+FFFD for a pair: one for each byte or "
                   "pair without a character and each shift out of place"
                 : " U+FFFD written: one for each byte without a character in the page";
}

// Prints the copybook's layouts.
int PrintLayout(const Options& options) {
    const copybook::ParsedBook parsed = copybook::ParseCopybookFile(options.copybook->path, options.copybook->source);
    if (!parsed.ok()) {
        Fail(parsed.error);
        return kExitFailure;
    }
    return Print(copybook::ListLayouts(parsed.book));
}

// `copybook`: the set-up of a run with --copybook, else null.
int Convert(const Options& options, const CopybookSetUp* copybook) {
    std::string error;
    int input = -1;
    if (!OpenInput(options.input, input, error)) {
        Fail(error);
        return kExitFailure;
    }
    OutputFile output;
    if (!output.Open(options.output, error)) {
        Fail(error);
        return kExitFailure;
    }
    // It would read what it writes, without end ('-o' converts in place).
    if (output.given() && SameRegularFile(input, output.fd())) {
        Fail(Named(options.input) + " is also " + output.name());
        return kExitFailure;
    }
    // On failure the output is discarded as it goes out of scope. The input
    // stays open: after a failed write the reader may still wait on it
    // until the program ends.
    const TextEdge edge = EdgeFor(options.conversion);
    const Endpoints ends{input, output.fd()};
    std::optional<ProgressReport> progress;
    if (options.progress) progress.emplace(input, ProgressUnitsOf(options), ends.counters);
    CopybookCounts counts;
    const StreamOutcome outcome = Stream(options, edge, copybook, ends, counts);
    error = StreamFailure(options, outcome, output);
    const bool streamed = outcome.failure == Failure::None;
    if (streamed) {
        // Closed before the output replaces it: Windows cannot replace an
        // open file.
        CloseInput(input);
        output.Keep(error);
    }
    const bool succeeded = streamed && error.empty();
    if (progress) progress->Finish(succeeded);
    if (!error.empty()) Fail(error);
    if (!succeeded) return kExitFailure;
    if (const std::uint64_t substituted = *edge.substituted; substituted > 0) {
        Fail(std::to_string(substituted) + SubstitutesWritten(options));
    }
    if (copybook != nullptr) {
        const std::string text = CountsText(copybook->conversion, counts);
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            Fail(text.substr(start, end - start));
            start = end + 1;
        }
    }
    return 0;
}

// A run with --copybook reads the copybook first, so that a fault in it or
// in the options it goes with leaves OUTPUT alone.
int ConvertWithCopybook(const Options& options) {
    const CopybookSetUp set_up = SetUpCopybook(options);
    if (!set_up.error.empty()) {
        if (set_up.usage) return UsageError(set_up.error);
        Fail(set_up.error);
        return kExitFailure;
    }
    return Convert(options, &set_up);
}

}  // namespace

int UsageError(const std::string& message) {
    Fail(message);
    PrintError("Try 'ebcdic-convert --help'.");
    return kExitUsage;
}

int RunProgram(int argc, const char* const* argv) {
    TakeUpStandardStreams();
    StartCatchingInterrupts();
    const ParseResult parsed = ParseArguments(argc, argv);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    switch (parsed.options.action) {
        case Action::Help:
        case Action::Version: return Print(parsed.text);
        case Action::PrintTable: return Print(PageTableText(parsed.options));
        case Action::ListCodePages: return Print(CodePageList());
        case Action::PrintLayout: return PrintLayout(parsed.options);
        case Action::Convert: break;
    }
    if (parsed.options.copybook) return ConvertWithCopybook(parsed.options);
    return Convert(parsed.options, nullptr);
}
