// ebcdic-convert: converts files or streams between ASCII and EBCDIC with
// the tables of ebcdic.dll, in fixed-size chunks.
#include <cstdio>
#include <string>

#include "file_io.h"
#include "options.h"
#include "translate.h"
#include "translate_stream.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintTable(const TranslationTable& table) {
    std::printf("   ");
    for (int column = 0; column < 16; ++column) std::printf(" _%X", column);
    std::printf("\n");
    for (int row = 0; row < 16; ++row) {
        std::printf("%X_ ", row);
        for (int column = 0; column < 16; ++column) std::printf(" %02X", table[row * 16 + column]);
        std::printf("\n");
    }
}

void Fail(const std::string& message) { std::fprintf(stderr, "ebcdic-convert: %s\n", message.c_str()); }

std::string Named(const std::string& path) { return path == "-" ? "standard input" : "'" + path + "'"; }

// Translates all of `input` into `destination`; reports any failure.
int Stream(const TranslationTable& table, int input, const std::string& input_path,
           int destination, const std::string& destination_name) {
    const StreamOutcome outcome = TranslateStream(table, input, destination);
    if (outcome.read_failed) {
        Fail("cannot read " + Named(input_path) + ": " + outcome.error);
        return kExitFailure;
    }
    if (outcome.write_failed) {
        // A reader that stops early (head) is no error worth a message.
        if (!outcome.broken_pipe) Fail("cannot write " + destination_name + ": " + outcome.error);
        return kExitFailure;
    }
    return 0;
}

int Convert(const Options& options) {
    std::string error;
    const int input = OpenInput(options.input, error);
    if (input < 0) {
        Fail(error);
        return kExitFailure;
    }
    OutputFile output;
    const bool to_file = options.output != "-";
    if (to_file && !CreateOutput(options.output, output, error)) {
        Fail(error);
        CloseInput(input);
        return kExitFailure;
    }
    const int result = Stream(*options.table, input, options.input, to_file ? output.fd : 1,
                              to_file ? "'" + options.output + "'" : "standard output");
    // Closed before the output replaces it: Windows cannot replace an open file.
    CloseInput(input);
    if (!to_file) return result;
    if (result != 0) {
        DiscardOutput(output);
        return result;
    }
    if (!CommitOutput(output, error)) {
        Fail(error);
        return kExitFailure;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ParseResult parsed = ParseArguments(argc, argv);
    if (!parsed.error.empty()) {
        Fail(parsed.error);
        std::fprintf(stderr, "Try 'ebcdic-convert --help'.\n");
        return kExitUsage;
    }
    switch (parsed.options.action) {
        case Action::Help:
        case Action::Version: std::fputs(parsed.text.c_str(), stdout); return 0;
        case Action::PrintTable: PrintTable(*parsed.options.table); return 0;
        case Action::Convert: break;
    }
    UseBinaryStandardStreams();
    return Convert(parsed.options);
}
