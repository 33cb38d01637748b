#include "copybook/text_tables.h"

#include <cstdio>
#include <cstring>

#include "code_pages/utf8.h"

namespace copybook {

namespace {

TextBytes Utf8Of(char32_t character) {
    TextBytes entry{};
    if (character < 0x80) {
        entry.bytes[0] = static_cast<char>(character);
        entry.length = 1;
    } else if (character < 0x800) {
        entry.bytes[0] = static_cast<char>(0xC0 | character >> 6);
        entry.bytes[1] = static_cast<char>(0x80 | (character & 0x3F));
        entry.length = 2;
    } else {
        entry.bytes[0] = static_cast<char>(0xE0 | character >> 12);
        entry.bytes[1] = static_cast<char>(0x80 | (character >> 6 & 0x3F));
        entry.bytes[2] = static_cast<char>(0x80 | (character & 0x3F));
        entry.length = 3;
    }
    return entry;
}

TextBytes JsonOf(char32_t character) {
    const char* short_form = nullptr;
    switch (character) {
    case '"': short_form = "\\\""; break;
    case '\\': short_form = "\\\\"; break;
    case '\b': short_form = "\\b"; break;
    case '\f': short_form = "\\f"; break;
    case '\n': short_form = "\\n"; break;
    case '\r': short_form = "\\r"; break;
    case '\t': short_form = "\\t"; break;
    default: break;
    }
    TextBytes entry{};
    if (short_form != nullptr) {
        std::memcpy(entry.bytes, short_form, 2);
        entry.length = 2;
    } else if (character < 0x20) {
        std::snprintf(entry.bytes, sizeof entry.bytes, "\\u%04X", static_cast<unsigned>(character));
        entry.length = 6;
    } else {
        entry = Utf8Of(character);
    }
    return entry;
}

}  // namespace

bool MakeTextTables(const std::string& name, TextTables& tables) {
    const CodePage* page = FindCodePage(name);
    if (page == nullptr) return false;
    tables.forms = TablesFor(page, false);
    tables.page = page;
    for (int e = 0; e < 256; ++e) {
        const char32_t character = FormCharacter(*page, tables.forms.from_ebcdic[e]);
        tables.utf8[e] = Utf8Of(character);
        tables.json[e] = JsonOf(character);
        tables.csv_quoted[e] = character == '"' || character == ',' || character == '\r' || character == '\n';
        if (character == ' ') tables.space = static_cast<unsigned char>(e);
    }
    for (char32_t c = 0; c < 128; ++c) tables.json_ascii[c] = JsonOf(c);
    return true;
}

TextEncoding EncodeText(const TextTables& tables, const char* text, std::size_t size, unsigned char* out,
                        std::size_t room, std::vector<unsigned char>& scratch) {
    TextEncoding result;
    // The page's form has a byte a character, never more than the UTF-8.
    unsigned char* form = out;
    if (size > room) {
        if (scratch.size() < size) scratch.resize(size);
        form = scratch.data();
    }
    const Decoded decoded =
        DecodeUtf8(*tables.page, reinterpret_cast<const unsigned char*>(text), size, form, false, 0);
    if (decoded.refused) {
        result.refused = decoded.refusal.what;
        return result;
    }
    result.characters = decoded.written;
    if (decoded.written > room) return result;
    for (std::size_t i = 0; i < decoded.written; ++i) out[i] = tables.forms.to_ebcdic[form[i]];
    return result;
}

}  // namespace copybook
