// What a run with --copybook needs before it reads any data: the copybook
// read into its layouts, the records chosen, and the framing checked
// against them.
#pragma once

#include <string>

#include "cli/options.h"
#include "copybook/book.h"
#include "streaming/copybook_stream.h"

struct CopybookSetUp {
    copybook::ParsedBook parsed;
    CopybookConversion conversion;
    std::string error;  // what is wrong, or empty
    bool usage = false;  // the error is the options' (exit 2), not the copybook's (exit 1)
};

// Reads the copybook of `options` and makes its conversion.
CopybookSetUp SetUpCopybook(const Options& options);

// The lines that say what a run counted besides its records, for standard
// error: nulls written for invalid data, records left out of the CSV.
std::string CountsText(const CopybookConversion& conversion, const CopybookCounts& counts);
