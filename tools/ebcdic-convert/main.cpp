// ebcdic-convert: converts files or streams between ASCII and EBCDIC with
// the tables of ebcdic.dll, in fixed-size chunks.
#include <cstdio>
#include <string>

#include "file_io.h"
#include "options.h"
#include "translate.h"

namespace {

// Small enough to stay in the second-level cache while it is translated and
// written: larger chunks measured slower.
constexpr std::size_t kChunkBytes = 128 * 1024;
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

// Translates all of `input` into `destination`, a chunk at a time, in place.
int Stream(const TranslationTable& table, int input, const std::string& input_path,
           int destination, const std::string& destination_name) {
    // Page-aligned: the kernel copies into an aligned buffer at well over
    // twice the speed of a misaligned one.
    alignas(4096) static unsigned char buffer[kChunkBytes];
    std::string error;
    for (;;) {
        const long got = ReadSome(input, buffer, kChunkBytes, error);
        if (got < 0) {
            Fail("cannot read " + Named(input_path) + ": " + error);
            return kExitFailure;
        }
        if (got == 0) return 0;
        TranslateBytes(table, buffer, buffer, static_cast<std::int32_t>(got));
        bool broken_pipe = false;
        if (!WriteAll(destination, buffer, static_cast<std::size_t>(got), error, broken_pipe)) {
            // A reader that stops early (head) is no error worth a message.
            if (!broken_pipe) Fail("cannot write " + destination_name + ": " + error);
            return kExitFailure;
        }
    }
}

int Convert(const Options& options) {
    std::string error;
    const int input = OpenInput(options.input, error);
    if (input < 0) {
        Fail(error);
        return kExitFailure;
    }
    OutputFile output;
    const bool to_file = !options.output.empty();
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
        case Action::Help: std::fputs(kUsage, stdout); return 0;
        case Action::Version: std::printf("ebcdic-convert %s\n", EBCDIC_VERSION); return 0;
        case Action::PrintTable: PrintTable(*parsed.options.table); return 0;
        case Action::Convert: break;
    }
    UseBinaryStandardStreams();
    return Convert(parsed.options);
}
