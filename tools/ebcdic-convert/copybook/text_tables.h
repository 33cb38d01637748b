// The code page behind text items, one of the two places the copybook
// library uses the code pages (mixed_items.h, the other, reads the text of
// mixed pages): each EBCDIC byte's character as UTF-8, plain for CSV and
// escaped for JSON strings, and UTF-8 text back to EBCDIC bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "code_pages/byte_tables.h"
#include "code_pages/code_pages.h"

namespace copybook {

// Up to 7 bytes of output for one EBCDIC byte; whole entries are copied,
// so a writer leaves kTextSlack bytes of room past what it needs.
struct TextBytes {
    char bytes[7];
    unsigned char length;
};

inline constexpr std::size_t kTextSlack = sizeof(TextBytes);
// The most output bytes one EBCDIC byte becomes: "\u001f" in JSON.
inline constexpr std::size_t kMostTextBytes = 6;

struct TextTables {
    TextBytes utf8[256];         // the character as UTF-8
    TextBytes json[256];         // the same inside a JSON string, escaped
    bool csv_quoted[256];        // the character makes a CSV field quoted: " , CR LF
    TextBytes json_ascii[128];   // an ASCII character inside a JSON string, escaped
    unsigned char space = 0x40;  // the EBCDIC space
    ByteTables forms;            // between EBCDIC and the page's 8-bit form
    const CodePage* page = nullptr;
};

// The tables of the code page `name` ("037", "1047", ...); false when no
// page has that name.
bool MakeTextTables(const std::string& name, TextTables& tables);

// What EncodeText refused, in words: "U+20AC has no byte in code page 037".
struct TextEncoding {
    std::size_t characters = 0;  // how many the text has, when it was taken
    std::string refused;         // why not, or empty
};

// Converts UTF-8 `text` of `size` bytes into EBCDIC at `out`, which has
// room for `room` bytes, through `scratch`; refuses text with more
// characters than `room`, and characters the page lacks.
TextEncoding EncodeText(const TextTables& tables, const char* text, std::size_t size, unsigned char* out,
                        std::size_t room, std::vector<unsigned char>& scratch);

}  // namespace copybook
