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
    const TranslationTable& from = page != nullptr ? page->from_ebcdic : EbcdicToAsciiTable;
    std::copy(std::begin(from), std::end(from), std::begin(tables.from_ebcdic));
    if (swap_lf_nl) std::swap(tables.from_ebcdic[kNewLine], tables.from_ebcdic[kLineFeed]);
    for (int byte = 0; byte < 256; ++byte) {
        tables.to_ebcdic[tables.from_ebcdic[byte]] = static_cast<unsigned char>(byte);
    }
    return tables;
}
