#include "code_pages/byte_tables.h"

#include <algorithm>
#include <utility>

namespace {

// The EBCDIC NL and LF, which z/OS UNIX files and most tables read the
// other way round.
constexpr unsigned char kNewLine = 0x15;
constexpr unsigned char kLineFeed = 0x25;

}  // namespace

ByteTables TablesFor(const CodePage* page, bool swap_lf_nl) {
    ByteTables tables;
    const TranslationTable& to = page != nullptr ? page->to_ebcdic : AsciiToEbcdicTable;
    const TranslationTable& from = page != nullptr ? page->from_ebcdic : EbcdicToAsciiTable;
    std::copy(std::begin(to), std::end(to), std::begin(tables.to_ebcdic));
    std::copy(std::begin(from), std::end(from), std::begin(tables.from_ebcdic));
    if (swap_lf_nl) {
        // Both tables undo each other: what the two bytes stand for swaps too.
        std::swap(tables.to_ebcdic[from[kNewLine]], tables.to_ebcdic[from[kLineFeed]]);
        std::swap(tables.from_ebcdic[kNewLine], tables.from_ebcdic[kLineFeed]);
    }
    return tables;
}
