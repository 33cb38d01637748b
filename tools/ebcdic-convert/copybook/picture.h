// What a PICTURE string says: the category of the item, how many character
// positions it has, and for a numeric picture its digits, scale and sign.
#pragma once

#include "copybook/tokens.h"

namespace copybook {

enum class PictureCategory {
    Alphanumeric,  // X, A and 9 mixed, or A alone
    Numeric,       // 9, S, V, P
    Edited,        // numeric-edited or alphanumeric-edited: text of its length
    DoubleByte,    // G alone or N alone: double-byte characters
};

struct Picture {
    PictureCategory category = PictureCategory::Alphanumeric;
    int positions = 0;  // character positions: bytes as DISPLAY, digits for a numeric picture, pairs for G and N
    int digits = 0;     // the 9s of a numeric picture
    int scale = 0;      // digits after the implied point; P makes it negative or more than `digits`
    bool is_signed = false;
};

// The most digits a numeric picture may hold, as IBM's ARITH(EXTEND) takes.
inline constexpr int kMostDigits = 31;

// Throws SourceError, naming the token, for a picture that is not valid.
Picture ReadPicture(const Token& token);

}  // namespace copybook
