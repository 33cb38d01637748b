#include "options.h"

#include <string_view>

const char kUsage[] =
    "Usage: ebcdic-convert (--to-ebcdic | --to-ascii) [INPUT] [-o OUTPUT]\n"
    "       ebcdic-convert (--to-ebcdic | --to-ascii) --table\n"
    "\n"
    "Converts any bytes, byte for byte, with the tables of ebcdic.dll.\n"
    "\n"
    "  --to-ebcdic   ASCII input, EBCDIC output\n"
    "  --to-ascii    EBCDIC input, ASCII output\n"
    "  INPUT         file to read; standard input when absent or '-'\n"
    "  -o OUTPUT     file to write, replaced only once complete;\n"
    "                standard output when absent\n"
    "  --table       print the direction's table as a 16x16 hex grid\n"
    "  -h, --help    print this help\n"
    "  --version     print the version\n";

ParseResult ParseArguments(int argc, const char* const* argv) {
    ParseResult result;
    Options& options = result.options;
    bool have_input = false;
    bool table = false;
    bool only_operands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (only_operands || argument == "-" || !argument.starts_with("-")) {
            if (have_input) {
                result.error = "more than one INPUT: '" + std::string(argument) + "'";
                return result;
            }
            options.input = argument;
            have_input = true;
        } else if (argument == "--") {
            only_operands = true;
        } else if (argument == "--to-ebcdic" || argument == "--to-ascii") {
            const TranslationTable* table_for =
                argument == "--to-ebcdic" ? &AsciiToEbcdicTable : &EbcdicToAsciiTable;
            if (options.table != nullptr && options.table != table_for) {
                result.error = "choose one direction: --to-ebcdic or --to-ascii";
                return result;
            }
            options.table = table_for;
        } else if (argument == "-o") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                result.error = "-o needs an OUTPUT file";
                return result;
            }
            options.output = argv[++i];
        } else if (argument == "--table") {
            table = true;
        } else if (argument == "-h" || argument == "--help") {
            options.action = Action::Help;
            return result;
        } else if (argument == "--version") {
            options.action = Action::Version;
            return result;
        } else {
            result.error = "unknown option '" + std::string(argument) + "'";
            return result;
        }
    }
    if (options.table == nullptr) {
        result.error = "choose a direction: --to-ebcdic or --to-ascii";
    } else if (table) {
        options.action = Action::PrintTable;
    }
    return result;
}
