#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "common/quoted.h"

namespace {

constexpr char kUsage[] =
    "Usage: ebcdic-convert (--to-ebcdic | --to-ascii) [PAGE OPTION]... [INPUT] [-o OUTPUT]\n"
    "       ebcdic-convert (--to-ebcdic | --to-ascii) [PAGE OPTION]... --records FORMAT\n"
    "                      [OPTION]... [INPUT] [-o OUTPUT]\n"
    "       ebcdic-convert (--to-ebcdic | --to-ascii) [PAGE OPTION]... --table\n"
    "       ebcdic-convert --list-code-pages\n"
    "\n"
    "Converts any bytes, byte for byte, with the tables of ebcdic.dll; or with\n"
    "--code-page, EBCDIC in that page to UTF-8 or Latin-1 and back. With\n"
    "--records, EBCDIC records to lines and back.\n";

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
    bool asa = false;
    bool progress = false;
    // Lists, so that an option given twice is reported in the program's words.
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::vector<std::string> records;
    std::vector<std::string> block_sizes;
    std::vector<std::string> line_ends;
    std::vector<std::string> code_pages;
    std::vector<std::string> encodings;
    RecordSettings settings;  // as the record options' validators read them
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
constexpr const ValueOption* kValueOptions[] = {&kOutput, &kRecords, &kBlockSize, &kLineEnd, &kCodePage,
                                                &kEncoding};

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

// An option with one argument, named as in `option` in the help.
CLI::Option* AddValue(CLI::App& app, Values& values, const ValueOption& option, std::vector<std::string>& list,
                      const char* description) {
    return app.add_option(option.name, list, description)
        ->type_name(option.argument)
        ->option_text(option.argument)
        ->allow_extra_args(false)
        ->take_all()
        ->check(ValueOf(app, values, option));
}

void Declare(CLI::App& app, Values& values) {
    app.formatter(std::make_shared<HelpLayout>());
    app.get_formatter()->column_width(22);
    // Unknown options are reported below in the program's own words; and
    // "/name" is a file on Windows too, never an option.
    app.allow_extras();
    app.allow_windows_style_options(false);
    // A flag takes no value: --to-ascii=false must not pass for a choice.
    app.option_defaults()->disable_flag_override();
    CLI::Option_group* direction = app.add_option_group("direction");
    direction->add_flag("--to-ebcdic", values.to_ebcdic, "ASCII input, EBCDIC output");
    direction->add_flag("--to-ascii", values.to_ascii, "EBCDIC input, ASCII output");
    direction->require_option(1);
    CLI::Option* input = app.add_option("INPUT", values.inputs, "file to read; standard input when absent or '-'");
    AddValue(app, values, kOutput, values.outputs,
             "file to write, replaced only once complete; standard\n"
             "output when absent or '-'; a FIFO or device is\n"
             "written directly");
    CLI::Option* records = AddValue(app, values, kRecords, values.records,
             "records on the EBCDIC side, one line per record on the\n"
             "ASCII side: fixed:N, variable, blocked or spanned (below)");
    AddValue(app, values, kBlockSize, values.block_sizes,
             "--to-ebcdic --records blocked or spanned: the largest\n"
             "block written, BDW included, 8 (spanned 9) to 32760\n"
             "(default 32760)");
    app.add_flag("--keep-padding", values.keep_padding,
                 "--to-ascii --records fixed:N: keep the records'\n"
                 "trailing EBCDIC spaces");
    AddValue(app, values, kLineEnd, values.line_ends, "--to-ascii --records: the line end written (default lf)");
    AddValue(app, values, kCodePage, values.code_pages,
             "the EBCDIC code page: dll (default, the tables of\n"
             "ebcdic.dll), 037, 273, ..., 1047, 1140 to 1149\n"
             "(--list-code-pages)");
    AddValue(app, values, kEncoding, values.encodings,
             "with --code-page: the other side's encoding\n"
             "(default utf-8); latin-1 for pages without the euro");
    app.add_flag("--swap-lf-nl", values.swap_lf_nl,
                 "EBCDIC 0x15 (NL) is LF and 0x25 is NEL (U+0085), as\n"
                 "in z/OS UNIX files");
    app.add_flag("--substitute", values.substitute,
                 "--to-ebcdic from UTF-8: write EBCDIC SUB (0x3F) for\n"
                 "what cannot be converted, and count it");
    app.add_flag("--asa", values.asa,
                 "--records: the first byte of each record is an ASA\n"
                 "carriage-control character (FBA, VBA print files)");
    app.add_flag("--progress", values.progress,
                 "report the bytes and records so far on standard\n"
                 "error, twice a second, and the totals at the end");
    app.add_flag("--table", values.table, "print the direction's table as a 16x16 hex grid")
        ->excludes(input)
        ->excludes(records);
    app.add_flag_callback("--list-code-pages", [] { throw CodePagesRequested{}; },
                          "list the code pages and whom they serve")
        ->trigger_on_parse();
    app.set_help_flag("-h,--help", "print this help");
    app.set_version_flag("--version", std::string("ebcdic-convert ") + EBCDIC_VERSION, "print the version");
    app.footer(kFormats);
}

// "more than one NAME: 'second'" for an option given twice, else "".
std::string Twice(const char* name, const std::vector<std::string>& values) {
    return values.size() > 1 ? std::string("more than one ") + name + ": " + Quoted(values[1]) : "";
}

// The record options that only one kind of conversion uses are refused
// elsewhere rather than ignored, so that no one believes them in effect.
std::string CheckRecordOptions(const Values& values) {
    for (const auto& [name, list] : {std::pair{kRecords.name, &values.records},
                                     std::pair{kBlockSize.name, &values.block_sizes},
                                     std::pair{kLineEnd.name, &values.line_ends}}) {
        if (std::string twice = Twice(name, *list); !twice.empty()) return twice;
    }
    const bool records = !values.records.empty();
    const RecordFormat format = values.settings.format;
    const bool blocks = format == RecordFormat::Blocked || format == RecordFormat::Spanned;
    if (!values.block_sizes.empty() && !(values.to_ebcdic && records && blocks)) {
        return "--block-size needs --to-ebcdic --records blocked or spanned";
    }
    if (records && format == RecordFormat::Spanned && values.settings.block_size < kMinSpannedBlockBytes) {
        return "--block-size " + std::to_string(values.settings.block_size) + ": spanned records need blocks of " +
               std::to_string(kMinSpannedBlockBytes) + " bytes at least";
    }
    if (values.keep_padding &&
        !(values.to_ascii && records && values.settings.format == RecordFormat::Fixed)) {
        return "--keep-padding needs --to-ascii --records fixed:N";
    }
    if (!values.line_ends.empty() && !(values.to_ascii && records)) {
        return "--line-end needs --to-ascii --records FORMAT";
    }
    if (values.asa && !records) return "--asa needs --records FORMAT";
    if (values.progress && values.table) return "--table prints the byte table and takes no --progress";
    return {};
}

std::string Lower(std::string_view text) {
    std::string lower;
    for (const char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Reads the page options into `conversion`; returns what is wrong, or "".
std::string ParseConversion(const Values& values, Conversion& conversion) {
    if (std::string twice = Twice(kCodePage.name, values.code_pages); !twice.empty()) return twice;
    if (std::string twice = Twice(kEncoding.name, values.encodings); !twice.empty()) return twice;
    conversion.swap_lf_nl = values.swap_lf_nl;
    conversion.substitute = values.substitute;
    if (!values.code_pages.empty() && Lower(values.code_pages[0]) != "dll") {
        conversion.page = FindCodePage(values.code_pages[0]);
        if (conversion.page == nullptr) {
            return "--code-page " + Quoted(values.code_pages[0]) +
                   " is no code page known here (--list-code-pages lists them)";
        }
        conversion.encoding = Encoding::Utf8;
    }
    if (!values.encodings.empty()) {
        if (conversion.page == nullptr) {
            return values.code_pages.empty()
                       ? "--encoding needs --code-page: the tables of ebcdic.dll convert bytes"
                       : "--encoding needs a named code page: --code-page dll converts bytes with the tables of "
                         "ebcdic.dll";
        }
        const std::string encoding = Lower(values.encodings[0]);
        if (encoding == "utf-8" || encoding == "utf8") {
            conversion.encoding = Encoding::Utf8;
        } else if (encoding == "latin-1" || encoding == "latin1" || encoding == "iso-8859-1") {
            if (conversion.page->euro) {
                return std::string("--encoding latin-1: code page ") + conversion.page->name +
                       " holds the euro sign, which Latin-1 lacks (use utf-8)";
            }
            conversion.encoding = Encoding::Latin1;
        } else {
            return "--encoding " + Quoted(values.encodings[0]) + " is neither utf-8 nor latin-1";
        }
    }
    if (values.substitute && values.table) return "--table prints the byte table and takes no --substitute";
    if (values.substitute && !(values.to_ebcdic && conversion.encoding == Encoding::Utf8)) {
        return "--substitute needs --to-ebcdic from UTF-8 (--code-page P)";
    }
    return {};
}

// The checks CLI11 does not make, in the program's words.
std::string Check(const CLI::App& app, const Values& values) {
    for (const std::string& extra : app.remaining()) {
        if (extra != "--") return "unknown option " + Quoted(extra);
    }
    if (values.inputs.size() > 1) return "more than one INPUT: " + Quoted(values.inputs[1]);
    if (values.outputs.size() > 1) return "more than one OUTPUT: " + Quoted(values.outputs[1]);
    if (values.table && !values.outputs.empty() && values.outputs[0] != "-") {
        return "--table writes only to standard output, not to -o";
    }
    return CheckRecordOptions(values);
}

// A usage error that CLI11 finds, in the program's words: a validator's own
// message; no direction or both; what --table cannot go with; "<option>
// needs <what>" for an option at the end of the command line without its
// value; and a flag given a value (--to-ascii=no) named as the user wrote it.
std::string FailureMessage(const CLI::App& app, const Values& values, const CLI::Error& error,
                           const std::string& last_argument) {
    if (!values.problem.empty()) return values.problem;
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && values.to_ebcdic == values.to_ascii) {
        return values.to_ebcdic ? "choose one direction: --to-ebcdic or --to-ascii"
                                : "choose a direction: --to-ebcdic or --to-ascii";
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr && values.table) {
        if (!values.inputs.empty()) return "--table reads no INPUT: " + Quoted(values.inputs[0]);
        if (!values.records.empty()) return "--table prints the byte table and takes no --records";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        for (const ValueOption* option : kValueOptions) {
            if (app.get_option_no_throw(last_argument) == app.get_option_no_throw(option->name)) {
                return std::string(option->name) + " needs " + option->needs;
            }
        }
    }
    constexpr std::string_view kOverride = " was given a disallowed flag override";
    const std::string text = error.what();
    if (!text.ends_with(kOverride)) return text;
    return "--" + text.substr(0, text.size() - kOverride.size()) + " takes no value";
}

}  // namespace

ParseResult ParseArguments(int argc, const char* const* argv) {
    ParseResult result;
    Options& options = result.options;
    CLI::App app("", "ebcdic-convert");
    Values values;
    Declare(app, values);
    const std::string last_argument = argc > 1 ? argv[argc - 1] : "";
    app.failure_message([&](const CLI::App*, const CLI::Error& error) {
        return FailureMessage(app, values, error, last_argument);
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
    result.error = Check(app, values);
    if (result.error.empty()) result.error = ParseConversion(values, options.conversion);
    if (!result.error.empty()) return result;
    options.direction = values.to_ebcdic ? Direction::ToEbcdic : Direction::ToAscii;
    if (!values.records.empty()) {
        options.records = values.settings;
        options.records->keep_padding = values.keep_padding;
        options.records->asa = values.asa;
    }
    if (values.table) options.action = Action::PrintTable;
    options.progress = values.progress;
    if (!values.inputs.empty()) options.input = values.inputs[0];
    if (!values.outputs.empty()) options.output = values.outputs[0];
    return result;
}
