// The two byte tables one conversion runs on: between EBCDIC and ASCII (the
// tables of ebcdic.dll) or a page's 8-bit form, with LF and NEL swapped on
// request.
#pragma once

#include "code_pages/code_pages.h"
#include "translate.h"

struct ByteTables {
    TranslationTable to_ebcdic;
    TranslationTable from_ebcdic;
};

// The tables of `page`, or of ebcdic.dll when it is null. With
// `swap_lf_nl`, as ICU's swaplfnl: EBCDIC 0x15 stands for LF and 0x25 for
// NEL (U+0085), the other way round from the tables.
ByteTables TablesFor(const CodePage* page, bool swap_lf_nl);
