// The EBCDIC code pages ebcdic-convert knows besides the tables of
// ebcdic.dll. Each page is held as a pair of tables between EBCDIC and the
// page's 8-bit form: Latin-1, except that in the euro pages the byte A4
// stands for U+20AC, as those pages lack U+00A4. Every EBCDIC byte has a
// character in every page.
#pragma once

#include <span>
#include <string_view>

#include "translate.h"

inline constexpr unsigned char kEuroSlot = 0xA4;
inline constexpr char32_t kEuroSign = 0x20AC;

struct CodePage {
    int number;               // 37, 1047, 1140
    const char* name;         // as listed: "037", "1047"
    const char* icu_name;     // the ICU converter it is taken from
    const char* serves;       // the language or region
    bool euro;                // A4 of the 8-bit form stands for U+20AC
    const TranslationTable& to_ebcdic;    // 8-bit form to EBCDIC
    const TranslationTable& from_ebcdic;  // EBCDIC to 8-bit form
};

extern const CodePage kCodePages[21];

// The page that `text` names: "037", "37", "cp037", "ibm-037", "IBM037",
// in any case; nullptr when it names none.
const CodePage* FindCodePage(std::string_view text);

// The character that byte `form` of the page's 8-bit form stands for.
inline char32_t FormCharacter(const CodePage& page, unsigned char form) {
    return page.euro && form == kEuroSlot ? kEuroSign : form;
}
