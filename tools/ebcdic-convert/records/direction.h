// The two ways ebcdic-convert converts, and the table that each one uses.
#pragma once

#include "translate.h"

enum class Direction { ToEbcdic, ToAscii };

// The table that converts in `direction`.
inline const TranslationTable& TableFor(Direction direction) {
    return direction == Direction::ToEbcdic ? AsciiToEbcdicTable : EbcdicToAsciiTable;
}
