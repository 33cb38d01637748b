// The exports under test: linked in natively, loaded from ebcdic.dll on
// Windows, so that one set of tests covers both.
#pragma once

#include <cstdint>

#include "ebcdic.h"

using ConvertFunction = std::int32_t(EBCDIC_CALL*)(const char* source, HostStringHandle* result);

struct ExportFunctions {
    ConvertFunction ascii_to_ebcdic;
    ConvertFunction ebcdic_to_ascii;
};

const ExportFunctions& Exports();
