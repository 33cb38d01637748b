#include <cctype>
#include <string>

#include "code_pages/code_pages.h"

const CodePage* FindCodePage(std::string_view text) {
    std::string name;
    for (const char c : text) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view rest = name;
    for (const std::string_view prefix : {"ibm-", "ibm", "cp"}) {
        if (rest.starts_with(prefix)) {
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    if (rest.empty() || rest.size() > 5) return nullptr;
    int number = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9') return nullptr;
        number = number * 10 + (c - '0');
    }
    for (const CodePage& page : kCodePages) {
        if (page.number == number) return &page;
    }
    return nullptr;
}
