// Command-line options of ebcdic-convert.
#pragma once

#include <string>

#include "translate.h"

enum class Action { Convert, PrintTable, Help, Version };

struct Options {
    Action action = Action::Convert;
    const TranslationTable* table = nullptr;  // the chosen direction
    std::string input = "-";                   // "-" is standard input
    std::string output;                        // empty is standard output
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the arguments are valid
};

ParseResult ParseArguments(int argc, const char* const* argv);

extern const char kUsage[];
