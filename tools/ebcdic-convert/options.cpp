#include "options.h"

#include <CLI/CLI.hpp>
#include <vector>

#include "file_names.h"

namespace {

constexpr char kUsage[] =
    "Usage: ebcdic-convert (--to-ebcdic | --to-ascii) [INPUT] [-o OUTPUT]\n"
    "       ebcdic-convert (--to-ebcdic | --to-ascii) --table\n"
    "\n"
    "Converts any bytes, byte for byte, with the tables of ebcdic.dll.\n";

// The help in the layout of a classic usage text: the usage lines above,
// then one line per option with its argument and description.
class HelpLayout : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
        return kUsage + make_positionals(app) + make_groups(app, mode);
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
};

struct Values {
    bool to_ebcdic = false;
    bool to_ascii = false;
    bool table = false;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

void Declare(CLI::App& app, Values& values) {
    app.formatter(std::make_shared<HelpLayout>());
    app.get_formatter()->column_width(16);
    // Unknown options are reported below in the program's own words; and
    // "/name" is a file on Windows too, never an option.
    app.allow_extras();
    app.allow_windows_style_options(false);
    app.add_flag("--to-ebcdic", values.to_ebcdic, "ASCII input, EBCDIC output");
    app.add_flag("--to-ascii", values.to_ascii, "EBCDIC input, ASCII output");
    app.add_option("INPUT", values.inputs, "file to read; standard input when absent or '-'");
    app.add_option("-o", values.outputs,
                   "file to write, replaced only once complete; standard\n"
                   "output when absent or '-'; a FIFO or device is\n"
                   "written directly")
        ->type_name("OUTPUT")
        ->option_text("OUTPUT")
        ->allow_extra_args(false)
        ->take_all();
    app.add_flag("--table", values.table, "print the direction's table as a 16x16 hex grid");
    app.set_help_flag("-h,--help", "print this help");
    app.set_version_flag("--version", std::string("ebcdic-convert ") + EBCDIC_VERSION, "print the version");
}

// The checks CLI11 does not make, in the program's words.
std::string Check(const CLI::App& app, const Values& values) {
    for (const std::string& extra : app.remaining()) {
        if (extra != "--") return "unknown option " + Quoted(extra);
    }
    if (values.inputs.size() > 1) return "more than one INPUT: " + Quoted(values.inputs[1]);
    if (values.outputs.size() > 1) return "more than one OUTPUT: " + Quoted(values.outputs[1]);
    if (!values.outputs.empty() && values.outputs[0].empty()) return "-o needs an OUTPUT file";
    if (values.to_ebcdic == values.to_ascii) {
        return values.to_ebcdic ? "choose one direction: --to-ebcdic or --to-ascii"
                                : "choose a direction: --to-ebcdic or --to-ascii";
    }
    if (values.table && !values.inputs.empty()) return "--table reads no INPUT: " + Quoted(values.inputs[0]);
    if (values.table && !values.outputs.empty()) return "--table writes only to standard output, not to -o";
    return {};
}

}  // namespace

ParseResult ParseArguments(int argc, const char* const* argv) {
    ParseResult result;
    Options& options = result.options;
    CLI::App app("", "ebcdic-convert");
    Values values;
    Declare(app, values);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        options.action = Action::Help;
        result.text = app.help();
        return result;
    } catch (const CLI::CallForVersion& version) {
        options.action = Action::Version;
        result.text = std::string(version.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& error) {
        result.error = error.what();
        return result;
    }
    result.error = Check(app, values);
    if (!result.error.empty()) return result;
    options.table = values.to_ebcdic ? &AsciiToEbcdicTable : &EbcdicToAsciiTable;
    if (values.table) options.action = Action::PrintTable;
    if (!values.inputs.empty()) options.input = values.inputs[0];
    if (!values.outputs.empty()) options.output = values.outputs[0];
    return result;
}
