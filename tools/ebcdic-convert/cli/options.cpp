#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "common/quoted.h"
#include "copybook/book.h"

namespace {

constexpr char kUsage[] =
    "Usage: ebcdic-convert (--to-ebcdic | --to-ascii) [PAGE OPTION]... [INPUT] [-o OUTPUT]\n"
    "       ebcdic-convert (--to-ebcdic | --to-ascii) [PAGE OPTION]... --records FORMAT\n"
    "                      [OPTION]... [INPUT] [-o OUTPUT]\n"
    "       ebcdic-convert (--to-ebcdic | --to-ascii) [PAGE OPTION]... --table\n"
    "       ebcdic-convert (--to-ebcdic | --to-ascii) --copybook BOOK --format jsonl|csv\n"
    "                      [OPTION]... [INPUT] [-o OUTPUT]\n"
    "       ebcdic-convert --layout --copybook BOOK\n"
    "       ebcdic-convert --list-code-pages\n"
    "\n"
    "Converts any bytes, byte for byte, with the tables of ebcdic.dll; or with\n"
    "--code-page, EBCDIC in that page to UTF-8 or Latin-1 and back. With\n"
    "--records, EBCDIC records to lines and back. With --copybook, the records\n"
    "of a data file, read through its COBOL copybook, to JSON Lines or CSV and\n"
    "back.\n";

constexpr char kFormats[] =
    "\n"
    "Record formats (FORMAT):\n"
    "  fixed:N   records of N bytes (1 to 32760) back to back; trailing\n"
    "            EBCDIC spaces are dropped, and lines padded with them\n"
    "              ebcdic-convert --to-ascii --records fixed:80 deck.ebc -o deck.txt\n"
    "  variable  each record behind a 4-byte record descriptor word (RDW)\n"
    "              ebcdic-convert --to-ebcdic --records variable log.txt -o log.v\n"
    "  blocked   records with RDWs in blocks behind a block descriptor word\n"
    "              ebcdic-convert --to-ascii --records blocked dump.vb -o dump.txt\n"
    "  spanned   records of any length, cut into segments behind segment\n"
    "            descriptor words (SDW) that fill the blocks (VBS)\n"
    "              ebcdic-convert --to-ascii --records spanned smf.vbs -o smf.txt\n"
    "\n"
    "With --asa, the first byte of each record is its carriage control, as\n"
    "asa(1) prints it: ' ' a new line, '0' one blank line first, '-' two,\n"
    "'1' a form feed first, '+' a carriage return (overprint) (FBA, VBA)\n"
    "  ebcdic-convert --to-ascii --records fixed:133 --asa report.fba -o report.txt\n"
    "\n"
    "A line ends at LF or CR LF; the last line may lack its line end.\n";

// The help in the layout of a classic usage text: the usage lines above,
// then one line per option with its argument and description (the
// direction's, which its option group holds, first), then the record
// formats.
class HelpLayout : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        // An option group carries a copy of the help flag, listed once.
        std::vector<const CLI::Option*> options;
        for (const CLI::App* group : app->get_subcommands([](const CLI::App*) { return true; })) {
            for (const CLI::Option* option : group->get_options([group](const CLI::Option* option) {
                     return option->nonpositional() && option != group->get_help_ptr();
                 })) {
                options.push_back(option);
            }
        }
        for (const CLI::Option* option :
             app->get_options([](const CLI::Option* option) { return option->nonpositional(); })) {
            options.push_back(option);
        }
        return kUsage + make_positionals(app) + make_group("Options", false, options) + make_footer(app);
    }
    std::string make_option_name(const CLI::Option* option, bool is_positional) const override {
        std::string spaced;
        for (const char c : CLI::Formatter::make_option_name(option, is_positional)) {
            spaced += c;
            if (c == ',') spaced += ' ';
        }
        return spaced;
    }
    std::string make_option_opts(const CLI::Option* option) const override {
        const std::string& text = option->get_option_text();
        return text.empty() ? text : " " + text;
    }
    std::string make_footer(const CLI::App* app) const override { return app->get_footer(); }
};


struct Values {
    bool to_ebcdic = false;
    bool to_ascii = false;
    bool table = false;
    bool keep_padding = false;
    bool swap_lf_nl = false;
    bool substitute = false;
    bool fallback = false;
    bool asa = false;
    bool progress = false;
    std::string input;
    std::string output;
    std::string code_page;
    std::string encoding;
    bool layout = false;
    bool keep_spaces = false;
    std::string copybook;
    std::string copybook_format;
    std::string format;
    std::string record_type;
    std::string floats;
    std::string invalid;
    RecordSettings settings;  // --records, --block-size and --line-end, as their validators read them
    std::string problem;      // the first validator's message, in the program's words
};

// The options that take a value, and what a missing value is called in
// "<option> needs <what>".
struct ValueOption {
    const char* name;
    const char* argument;
    const char* needs;
    std::string (*parse)(std::string_view, RecordSettings&);  // null for -o and the page options
};

constexpr ValueOption kOutput{"-o", "OUTPUT", "an OUTPUT file", nullptr};
constexpr ValueOption kRecords{"--records", "FORMAT", "a FORMAT", ParseRecordFormat};
constexpr ValueOption kBlockSize{"--block-size", "B", "a block size B", ParseBlockSize};
constexpr ValueOption kLineEnd{"--line-end", "lf|crlf", "a line end, lf or crlf", ParseLineEnd};
// Read after parsing, into the conversion.
constexpr ValueOption kCodePage{"--code-page", "P", "a code page P", nullptr};
constexpr ValueOption kEncoding{"--encoding", "utf-8|latin-1", "an encoding, utf-8 or latin-1", nullptr};
// Read after parsing, into the copybook options.
constexpr ValueOption kCopybook{"--copybook", "BOOK", "a copybook BOOK", nullptr};
constexpr ValueOption kCopybookFormat{"--copybook-format", "reference|free", "a source format, reference or free",
                                      nullptr};
constexpr ValueOption kFormat{"--format", "jsonl|csv", "a text format, jsonl or csv", nullptr};
constexpr ValueOption kRecordType{"--record-type", "SPEC", "a record type SPEC", nullptr};
constexpr ValueOption kFloat{"--float", "hex|ieee", "a float format, hex or ieee", nullptr};
constexpr ValueOption kInvalid{"--invalid", "error|null", "error or null", nullptr};
constexpr const ValueOption* kValueOptions[] = {&kOutput,   &kRecords,        &kBlockSize, &kLineEnd,
                                                &kCodePage, &kEncoding,       &kCopybook,  &kCopybookFormat,
                                                &kFormat,   &kRecordType,     &kFloat,     &kInvalid};

// An option that CLI11 refuses without the options it needs, or beside an
// option it excludes, and the message that says so in the program's words.
// The checks after parsing, for what an option needs of other options'
// values, give the same message.
struct Rule {
    const CLI::Option* option;
    const CLI::Option* other;  // the option excluded; null for the option's needs
    std::string message;
};

// The options that the checks after parsing look at, and the rules.
struct Declared {
    CLI::Option* input = nullptr;
    CLI::Option* output = nullptr;
    CLI::Option* records = nullptr;
    CLI::Option* block_size = nullptr;
    CLI::Option* keep_padding = nullptr;
    CLI::Option* line_end = nullptr;
    CLI::Option* code_page = nullptr;
    CLI::Option* encoding = nullptr;
    CLI::Option* substitute = nullptr;
    CLI::Option* fallback = nullptr;
    CLI::Option* asa = nullptr;
    CLI::Option* table = nullptr;
    CLI::Option* copybook = nullptr;
    CLI::Option* layout = nullptr;
    CLI::Option* format = nullptr;
    std::vector<CLI::Option*> layout_options;  // what --layout may go with
    std::vector<Rule> rules;
};

// Thrown when --list-code-pages is parsed: like --help, it needs no
// direction and ends the parsing.
struct CodePagesRequested {};

// Whether `text` is one of the program's options (--name=value included),
// which CLI11 would otherwise take as the value of the option before it.
bool NamesAnOption(const CLI::App& app, const std::string& text) {
    if (text.size() < 2 || text.front() != '-') return false;
    return app.get_option_no_throw(text.substr(0, text.find('='))) != nullptr;
}

// Checks each value of `option` as it is parsed: refuses a value that is
// itself an option, then reads it into the record settings. The message
// goes to `values.problem`, for the failure message.
CLI::Validator ValueOf(const CLI::App& app, Values& values, const ValueOption& option) {
    return CLI::Validator(
        [&app, &values, &option](std::string& value) {
            std::string problem;
            if (NamesAnOption(app, value) || (option.parse == nullptr && value.empty())) {
                problem = std::string(option.name) + " needs " + option.needs +
                          (value.empty() ? "" : ", not the option " + Quoted(value));
            } else if (option.parse != nullptr) {
                if (std::string error = option.parse(value, values.settings); !error.empty()) {
                    problem = std::string(option.name) + " " + error;
                }
            }
            if (values.problem.empty()) values.problem = problem;
            return problem;
        },
        "");
}

// An option with one argument, given at most once, named as in `option` in
// the help; stored in `value`, or for the record options read into the
// settings by their validator.
CLI::Option* AddValue(CLI::App& app, Values& values, const ValueOption& option, std::string* value,
                      const char* description) {
    CLI::Option* added =
        value != nullptr ? app.add_option(option.name, *value, description) : app.add_option(option.name)->description(description);
    return added->type_name(option.argument)
        ->option_text(option.argument)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw)
        ->check(ValueOf(app, values, option));
}

// Has CLI11 refuse `option` without each of `needs`, with `message`.
void Needs(Declared& declared, CLI::Option* option, std::initializer_list<CLI::Option*> needs,
           std::string message) {
    for (CLI::Option* needed : needs) option->needs(needed);
    declared.rules.push_back({option, nullptr, std::move(message)});
}

// Has CLI11 refuse `option` beside `other`, with `message`.
void Excludes(Declared& declared, CLI::Option* option, CLI::Option* other, std::string message) {
    option->excludes(other);
    declared.rules.push_back({option, other, std::move(message)});
}

// The message of the rule for `option` and `other` (null: its needs).
const std::string& RuleMessage(const Declared& declared, const CLI::Option* option, const CLI::Option* other) {
    for (const Rule& rule : declared.rules) {
        if (rule.option == option && rule.other == other) return rule.message;
    }
    static const std::string kNone;
    return kNone;
}

Declared Declare(CLI::App& app, Values& values) {
    Declared d;
    app.formatter(std::make_shared<HelpLayout>());
    app.get_formatter()->column_width(22);
    // Unknown options are reported below in the program's own words; and
    // "/name" is a file on Windows too, never an option.
    app.allow_extras();
    app.allow_windows_style_options(false);
    // A flag takes no value: --to-ascii=false must not pass for a choice.
    app.option_defaults()->disable_flag_override();
    CLI::Option_group* direction = app.add_option_group("direction");
    CLI::Option* to_ebcdic = direction->add_flag("--to-ebcdic", values.to_ebcdic, "ASCII input, EBCDIC output");
    CLI::Option* to_ascii = direction->add_flag("--to-ascii", values.to_ascii, "EBCDIC input, ASCII output");
    // One at most; a conversion needs one (Check), --layout none.
    direction->require_option(0, 1);
    // A second INPUT is left over, and named as such (Check).
    d.input = app.add_option("INPUT", values.input, "file to read; standard input when absent or '-'");
    d.output = AddValue(app, values, kOutput, &values.output,
                        "file to write, replaced only once complete; standard\n"
                        "output when absent or '-'; a FIFO or device is\n"
                        "written directly");
    d.records = AddValue(app, values, kRecords, nullptr,
                         "records on the EBCDIC side, one line per record on the\n"
                         "ASCII side: fixed:N, variable, blocked or spanned (below)");
    d.block_size = AddValue(app, values, kBlockSize, nullptr,
                            "--to-ebcdic --records blocked or spanned: the largest\n"
                            "block written, BDW included, 8 (spanned 9) to 32760\n"
                            "(default 32760)");
    d.keep_padding = app.add_flag("--keep-padding", values.keep_padding,
                                  "--to-ascii --records fixed:N: keep the records'\n"
                                  "trailing EBCDIC spaces");
    d.line_end = AddValue(app, values, kLineEnd, nullptr,
                          "--to-ascii --records or --copybook: the line end\n"
                          "written (default lf; crlf for --format csv)");
    d.code_page = AddValue(app, values, kCodePage, &values.code_page,
                           "the EBCDIC code page: dll (default, the tables of\n"
                           "ebcdic.dll), 037, 273, ..., 875, 1025, ..., 1140,\n"
                           "..., 930, 939, 933, 935, 937, ... (--list-code-pages)");
    d.encoding = AddValue(app, values, kEncoding, &values.encoding,
                          "with --code-page: the other side's encoding\n"
                          "(default utf-8); latin-1 for the pages whose\n"
                          "characters all lie in Latin-1");
    CLI::Option* swap_lf_nl = app.add_flag("--swap-lf-nl", values.swap_lf_nl,
                 "EBCDIC 0x15 (NL) is LF and 0x25 is NEL (U+0085), as\n"
                 "in z/OS UNIX files");
    d.substitute = app.add_flag("--substitute", values.substitute,
                                "with UTF-8: write what ICU substitutes for what\n"
                                "cannot be converted, and count it: EBCDIC SUB (0x3F)\n"
                                "or a mixed page's 0xFEFE; --to-ascii U+FFFD (U+001A\n"
                                "for a single byte of a mixed page)");
    d.fallback = app.add_flag("--fallback", values.fallback,
                              "--to-ebcdic from UTF-8: also convert the characters\n"
                              "that ICU maps one way only (its fallbacks)");
    d.asa = app.add_flag("--asa", values.asa,
                         "--records: the first byte of each record is an ASA\n"
                         "carriage-control character (FBA, VBA print files)");
    CLI::Option* progress = app.add_flag("--progress", values.progress,
                                         "report the bytes and records so far on standard\n"
                                         "error, twice a second, and the totals at the end");
    d.table = app.add_flag("--table", values.table, "print the direction's table as a 16x16 hex grid");
    d.copybook = AddValue(app, values, kCopybook, &values.copybook,
                          "records through the COBOL copybook BOOK: to JSON\n"
                          "Lines or CSV (--to-ascii), or back (--to-ebcdic);\n"
                          "without --records, fixed at the copybook's length");
    CLI::Option* copybook_format = AddValue(app, values, kCopybookFormat, &values.copybook_format,
                                            "--copybook: the copybook's source format, reference\n"
                                            "(columns 8 to 72, the default) or free");
    d.format = AddValue(app, values, kFormat, &values.format,
                        "--copybook: JSON Lines (jsonl) or CSV with a header\n"
                        "row (csv), in UTF-8");
    CLI::Option* record_type = AddValue(app, values, kRecordType, &values.record_type,
                                        "--copybook with several 01 records: LAYOUT for all\n"
                                        "records, or FIELD=VALUE:LAYOUT[,VALUE:LAYOUT]...");
    CLI::Option* floats = AddValue(app, values, kFloat, &values.floats,
                                   "--copybook: COMP-1 and COMP-2 as IBM hexadecimal\n"
                                   "(hex, the default) or big-endian IEEE 754 (ieee)");
    CLI::Option* keep_spaces = app.add_flag("--keep-spaces", values.keep_spaces,
                                            "--to-ascii --copybook: keep the text items'\n"
                                            "trailing spaces");
    CLI::Option* invalid = AddValue(app, values, kInvalid, &values.invalid,
                                    "--to-ascii --copybook: what invalid data becomes:\n"
                                    "an error (the default) or null, counted");
    d.layout = app.add_flag("--layout", values.layout, "--copybook: print each item's place and usage");
    d.layout_options = {d.layout, d.copybook, copybook_format};
    app.add_flag_callback("--list-code-pages", [] { throw CodePagesRequested{}; },
                          "list the code pages and whom they serve")
        ->trigger_on_parse();
    app.set_help_flag("-h,--help", "print this help");
    app.set_version_flag("--version", std::string("ebcdic-convert ") + EBCDIC_VERSION, "print the version");
    app.footer(kFormats);

    // The record options that only one kind of conversion uses are refused
    // elsewhere rather than ignored, so that no one believes them in effect.
    // The copybook's records have binary fields and text in the page's
    // characters: none of these has a meaning for them, and saying so
    // comes before what else they would need.
    for (CLI::Option* other : {d.encoding, swap_lf_nl, d.substitute, d.fallback, d.asa, d.keep_padding, d.table}) {
        Excludes(d, d.copybook, other, "--copybook reads its records through the copybook and takes no " +
                                           other->get_name());
    }
    Needs(d, d.block_size, {to_ebcdic, d.records}, "--block-size needs --to-ebcdic --records blocked or spanned");
    Needs(d, d.keep_padding, {to_ascii, d.records}, "--keep-padding needs --to-ascii --records fixed:N");
    Needs(d, d.line_end, {to_ascii}, "--line-end needs --to-ascii --records FORMAT or --copybook BOOK");
    Needs(d, d.asa, {d.records}, "--asa needs --records FORMAT");
    Needs(d, d.encoding, {d.code_page}, "--encoding needs --code-page: the tables of ebcdic.dll convert bytes");
    Needs(d, d.substitute, {d.code_page}, "--substitute needs UTF-8 on the other side (--code-page P)");
    Needs(d, d.fallback, {to_ebcdic, d.code_page}, "--fallback needs --to-ebcdic from UTF-8 (--code-page P)");
    Needs(d, copybook_format, {d.copybook}, "--copybook-format needs --copybook BOOK");
    Needs(d, d.format, {d.copybook}, "--format needs --copybook BOOK");
    Needs(d, record_type, {d.copybook}, "--record-type needs --copybook BOOK");
    Needs(d, floats, {d.copybook}, "--float needs --copybook BOOK");
    Needs(d, keep_spaces, {to_ascii, d.copybook}, "--keep-spaces needs --to-ascii --copybook BOOK");
    Needs(d, invalid, {to_ascii, d.copybook}, "--invalid needs --to-ascii --copybook BOOK");
    Needs(d, d.layout, {d.copybook}, "--layout needs --copybook BOOK");
    Excludes(d, d.table, d.input, "--table reads no INPUT: ");
    Excludes(d, d.table, d.records, "--table prints the byte table and takes no --records");
    Excludes(d, d.table, progress, "--table prints the byte table and takes no --progress");
    Excludes(d, d.table, d.substitute, "--table prints the byte table and takes no --substitute");
    Excludes(d, d.table, d.fallback, "--table prints the byte table and takes no --fallback");
    return d;
}

// The record options' rules on values, which CLI11 does not check: the
// format that --block-size and --keep-padding need, and the smallest
// spanned block.
std::string CheckRecordOptions(const Declared& d, const Values& values) {
    const RecordFormat format = values.settings.format;
    const bool blocks = format == RecordFormat::Blocked || format == RecordFormat::Spanned;
    if (d.block_size->count() > 0 && !blocks) return RuleMessage(d, d.block_size, nullptr);
    if (d.records->count() > 0 && format == RecordFormat::Spanned &&
        values.settings.block_size < kMinSpannedBlockBytes) {
        return "--block-size " + std::to_string(values.settings.block_size) + ": spanned records need blocks of " +
               std::to_string(kMinSpannedBlockBytes) + " bytes at least";
    }
    if (values.keep_padding && format != RecordFormat::Fixed) return RuleMessage(d, d.keep_padding, nullptr);
    if (d.line_end->count() > 0 && d.records->count() == 0 && d.copybook->count() == 0) {
        return RuleMessage(d, d.line_end, nullptr);
    }
    return {};
}

std::string Lower(std::string_view text) {
    std::string lower;
    for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Reads the page options into `conversion`; returns what is wrong, or "".
std::string ParseConversion(const Declared& d, const Values& values, Conversion& conversion) {
    conversion.swap_lf_nl = values.swap_lf_nl;
    conversion.substitute = values.substitute;
    conversion.fallback = values.fallback;
    const bool copybook = d.copybook->count() > 0;
    if (copybook && d.code_page->count() > 0 && Lower(values.code_page) == "dll") {
        return "--copybook needs a code page for its text items: the tables of ebcdic.dll have no characters "
               "behind their bytes";
    }
    if (copybook || (d.code_page->count() > 0 && Lower(values.code_page) != "dll")) {
        conversion.page = FindCodePage(d.code_page->count() > 0 ? values.code_page : "037");
        if (conversion.page == nullptr) {
            return "--code-page " + Quoted(values.code_page) +
                   " is no code page known here (--list-code-pages lists them)";
        }
        conversion.encoding = Encoding::Utf8;
    }
    if (d.encoding->count() > 0) {
        if (conversion.page == nullptr) {
            return "--encoding needs a named code page: --code-page dll converts bytes with the tables of "
                   "ebcdic.dll";
        }
        const std::string encoding = Lower(values.encoding);
        if (encoding == "utf-8" || encoding == "utf8") {
            conversion.encoding = Encoding::Utf8;
        } else if (encoding == "latin-1" || encoding == "latin1" || encoding == "iso-8859-1") {
            if (conversion.page->euro) {
                return std::string("--encoding latin-1: code page ") + conversion.page->name +
                       " holds the euro sign, which Latin-1 lacks (use utf-8)";
            }
            if (!conversion.page->latin1) {
                return std::string("--encoding latin-1: code page ") + conversion.page->name +
                       " holds characters that Latin-1 lacks (use utf-8)";
            }
            conversion.encoding = Encoding::Latin1;
        } else {
            return "--encoding " + Quoted(values.encoding) + " is neither utf-8 nor latin-1";
        }
    }
    if (values.substitute && conversion.encoding != Encoding::Utf8) return RuleMessage(d, d.substitute, nullptr);
    if (values.fallback && conversion.encoding != Encoding::Utf8) return RuleMessage(d, d.fallback, nullptr);
    // A grid of bytes shows a page whose characters are bytes of Latin-1.
    if (values.table && conversion.page != nullptr && !conversion.page->latin1) {
        return std::string("--table: code page ") + conversion.page->name +
               " holds characters that Latin-1 lacks, so it has no byte table to print";
    }
    return {};
}

// What CLI11 leaves over: an unknown option, or a second INPUT.
std::string LeftOver(const CLI::App& app) {
    for (const std::string& extra : app.remaining()) {
        if (extra == "--") continue;
        if (extra.size() > 1 && extra.front() == '-') return "unknown option " + Quoted(extra);
        return "more than one INPUT: " + Quoted(extra);
    }
    return {};
}

// --layout goes with nothing but the copybook it lists.
std::string CheckLayout(const CLI::App& app, const Declared& d) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->count() == 0 || option->get_name() == "INPUT") continue;
        if (std::find(d.layout_options.begin(), d.layout_options.end(), option) != d.layout_options.end()) continue;
        return "--layout takes only --copybook and --copybook-format, not " + option->get_name();
    }
    for (const CLI::App* group : app.get_subcommands([](const CLI::App*) { return true; })) {
        for (const CLI::Option* option : group->get_options()) {
            if (option->count() > 0) return "--layout takes only --copybook and --copybook-format, not " + option->get_name();
        }
    }
    if (d.input->count() > 0) return "--layout reads no INPUT: " + Quoted(d.input->results()[0]);
    return {};
}

// Reads the copybook options; returns what is wrong, or "".
std::string ParseCopybook(const Values& values, CopybookOptions& options) {
    options.path = values.copybook;
    if (!values.copybook_format.empty() && !copybook::ParseSourceFormat(values.copybook_format, options.source)) {
        return "--copybook-format " + Quoted(values.copybook_format) + " is neither reference nor free";
    }
    if (values.format == "csv") {
        options.format = copybook::TextFormat::Csv;
    } else if (!values.format.empty() && values.format != "jsonl") {
        return "--format " + Quoted(values.format) + " is neither jsonl nor csv";
    }
    options.record_type = values.record_type;
    if (values.floats == "ieee") {
        options.floats = copybook::FloatFormat::Ieee;
    } else if (!values.floats.empty() && values.floats != "hex") {
        return "--float " + Quoted(values.floats) + " is neither hex nor ieee";
    }
    options.keep_spaces = values.keep_spaces;
    if (values.invalid == "null") {
        options.null_on_invalid = true;
    } else if (!values.invalid.empty() && values.invalid != "error") {
        return "--invalid " + Quoted(values.invalid) + " is neither error nor null";
    }
    return {};
}

// The checks CLI11 does not make, in the program's words.
std::string Check(const CLI::App& app, const Declared& d, const Values& values) {
    if (std::string left_over = LeftOver(app); !left_over.empty()) return left_over;
    if (values.layout) return CheckLayout(app, d);
    if (!values.to_ebcdic && !values.to_ascii) return "choose a direction: --to-ebcdic or --to-ascii";
    if (d.copybook->count() > 0 && d.format->count() == 0) return "--copybook needs --format jsonl or csv";
    if (values.table && d.output->count() > 0 && values.output != "-") {
        return "--table writes only to standard output, not to -o";
    }
    return CheckRecordOptions(d, values);
}

// The rule that CLI11 found broken, in the options' order as CLI11 checks
// them: an option given without what it needs, or beside what it excludes.
std::string BrokenRule(const Declared& d, const Values& values) {
    for (const Rule& rule : d.rules) {
        if (rule.option->count() == 0) continue;
        if (rule.other == nullptr) {
            for (const CLI::Option* needed : rule.option->get_needs()) {
                if (needed->count() == 0) return rule.message;
            }
        } else if (rule.other->count() > 0) {
            return rule.other == d.input ? rule.message + Quoted(values.input) : rule.message;
        }
    }
    return {};
}

// An option given more than once, as "more than one NAME: 'second'".
std::string GivenTwice(const CLI::App& app, const Declared& d) {
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_items_expected_max() != 1 || option->count() < 2) continue;
        const std::string name = option == d.output ? "OUTPUT" : option->get_name();
        return "more than one " + name + ": " + Quoted(option->results()[1]);
    }
    return {};
}

// A flag written with a value (--to-ascii=no), as the user wrote it.
std::string FlagGivenValue(const CLI::App& app, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const std::size_t equals = argument.find('=');
        if (!argument.starts_with("--") || equals == std::string_view::npos) continue;
        const std::string name(argument.substr(0, equals));
        const CLI::Option* option = app.get_option_no_throw(name);
        if (option != nullptr && option->get_items_expected_max() == 0) return name + " takes no value";
    }
    return {};
}

// A usage error that CLI11 finds, in the program's words: a validator's own
// message; an unknown option; no direction or both; an option without what
// it needs or beside what it excludes; an option given twice; an option at
// the end of the command line without its value; a flag given a value.
std::string FailureMessage(const CLI::App& app, const Declared& d, const Values& values, const CLI::Error& error,
                           int argc, const char* const* argv) {
    if (!values.problem.empty()) return values.problem;
    if (std::string left_over = LeftOver(app); !left_over.empty()) return left_over;
    // --layout takes no direction: without its copybook, that is what it
    // lacks.
    if (values.to_ebcdic == values.to_ascii && (values.to_ebcdic || !values.layout) &&
        (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr ||
         dynamic_cast<const CLI::RequiresError*>(&error) != nullptr)) {
        return values.to_ebcdic ? "choose one direction: --to-ebcdic or --to-ascii"
                                : "choose a direction: --to-ebcdic or --to-ascii";
    }
    if (dynamic_cast<const CLI::RequiresError*>(&error) != nullptr ||
        dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
        if (std::string broken = BrokenRule(d, values); !broken.empty()) return broken;
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        if (std::string twice = GivenTwice(app, d); !twice.empty()) return twice;
        if (std::string flag = FlagGivenValue(app, argc, argv); !flag.empty()) return flag;
        const std::string last_argument = argc > 1 ? argv[argc - 1] : "";
        for (const ValueOption* option : kValueOptions) {
            if (app.get_option_no_throw(last_argument) == app.get_option_no_throw(option->name)) {
                return std::string(option->name) + " needs " + option->needs;
            }
        }
    }
    return error.what();
}

}  // namespace

ParseResult ParseArguments(int argc, const char* const* argv) {
    ParseResult result;
    Options& options = result.options;
    CLI::App app("", "ebcdic-convert");
    Values values;
    const Declared declared = Declare(app, values);
    app.failure_message([&](const CLI::App*, const CLI::Error& error) {
        return FailureMessage(app, declared, values, error, argc, argv);
    });
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        options.action = Action::Help;
        result.text = app.help();
        return result;
    } catch (const CodePagesRequested&) {
        // Alone, as --table's exclusions are refused: no one should believe
        // an option or INPUT beside it in effect.
        options.action = Action::ListCodePages;
        if (argc > 2) {
            const std::string other = argv[1] == std::string_view("--list-code-pages") ? argv[2] : argv[1];
            result.error = "--list-code-pages takes no other argument: " + Quoted(other);
        }
        return result;
    } catch (const CLI::CallForVersion& version) {
        options.action = Action::Version;
        result.text = std::string(version.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& error) {
        std::ostringstream ignored;
        std::ostringstream message;
        app.exit(error, ignored, message);
        result.error = message.str();
        return result;
    }
    result.error = Check(app, declared, values);
    if (result.error.empty() && !values.layout) result.error = ParseConversion(declared, values, options.conversion);
    if (result.error.empty() && declared.copybook->count() > 0) {
        CopybookOptions& copybook = options.copybook.emplace();
        result.error = ParseCopybook(values, copybook);
        // RFC 4180 ends CSV rows with CR LF.
        copybook.crlf = declared.line_end->count() > 0 ? values.settings.line_end == LineEnd::CrLf
                                                       : copybook.format == copybook::TextFormat::Csv;
    }
    if (!result.error.empty()) return result;
    if (values.layout) {
        options.action = Action::PrintLayout;
        return result;
    }
    options.direction = values.to_ebcdic ? Direction::ToEbcdic : Direction::ToAscii;
    if (declared.records->count() > 0) {
        options.records = values.settings;
        options.records->keep_padding = values.keep_padding;
        options.records->asa = values.asa;
    }
    if (values.table) options.action = Action::PrintTable;
    options.progress = values.progress;
    if (declared.input->count() > 0) options.input = values.input;
    if (declared.output->count() > 0) options.output = values.output;
    return result;
}
