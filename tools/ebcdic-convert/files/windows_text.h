// UTF-8 and UTF-16 for the Windows API: the program keeps names in UTF-8
// and converts them at each call.
#pragma once

#include <string>
#include <string_view>

// UTF-16 for valid UTF-8; invalid sequences become U+FFFD.
std::wstring ToUtf16(std::string_view text);

// Converts `text`; false when it is not valid UTF-16 (a lone surrogate).
bool ToUtf8(std::wstring_view text, std::string& result);
