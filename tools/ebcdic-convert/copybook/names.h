// COBOL words are the same in any case: names are compared in upper case.
#pragma once

#include <string>
#include <string_view>

namespace copybook {

inline std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace copybook
