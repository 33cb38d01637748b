/*
 * Reads a PICTURE string into its category, its positions and, for numbers, digits, scale and
 * sign. Expand first checks the characters and turns the text into symbols with counts, without
 * writing repetitions out. ReadPicture then chooses by the symbols present: any G or N goes to
 * ReadDoubleByte, nothing but 9, S, V and P goes to ReadNumeric, and for the rest it counts the
 * positions itself. A picture that is refused throws SourceError at the token's place.
 */
#include "copybook/picture.h"

#include <cctype>
#include <vector>

namespace copybook {

namespace {

// The longest picture string taken; a repetition may be far larger.
constexpr int kMostPositions = 1 << 24;

// One symbol as written with its repetition: 9(5) is a single entry with count 5, but 999 is three
// entries with count 1. Neighbours are not merged, so code that looks for runs must compare
// entries.
struct Symbol {
    char symbol;  // the upper-case character; 'C' for CR and 'D' for DB
    int count;
};

// The symbols of the picture with their repetitions.
std::vector<Symbol> Expand(const Token& token) {
    const std::string& text = token.upper;
    const auto fail = [&](const std::string& what) {
        throw SourceError(token.where, "PICTURE " + token.text + ": " + what);
    };
    std::vector<Symbol> symbols;
    long long total = 0;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        std::size_t width = 1;
        // CR and DB are tested before the symbol list, which holds neither C nor D; a C or D
        // without its partner is refused.
        if ((c == 'C' && i + 1 < text.size() && text[i + 1] == 'R') ||
            (c == 'D' && i + 1 < text.size() && text[i + 1] == 'B')) {
            width = 2;
        } else if (std::string_view("9XASVPZ*+-.,$B0/GN").find(c) == std::string_view::npos) {
            if (c == 'E') fail("E (floating-point display) is not supported");
            if (c == '(' || c == ')') fail("a repetition must follow a symbol and close: (n)");
            // Quotes the character as written, which relies on `text` and `upper` having the same
            // length.
            fail(std::string("'") + token.text[i] + "' is not a picture symbol");
        }
        i += width;
        long long count = 1;
        if (i < text.size() && text[i] == '(') {
            const std::size_t close = text.find(')', i);
            // A closing parenthesis right after the opening one means an empty repetition, "()".
            if (close == std::string::npos || close == i + 1) fail("a repetition must follow a symbol and close: (n)");
            count = 0;
            for (std::size_t k = i + 1; k < close; ++k) {
                if (!std::isdigit(static_cast<unsigned char>(text[k]))) fail("a repetition must be a number: (n)");
                count = count * 10 + (text[k] - '0');
                // Tested after each digit, so `count` stays small enough for the next
                // multiplication, however many digits are written.
                if (count > kMostPositions) fail("the picture is too long");
            }
            if (count == 0) fail("a repetition must be at least 1");
            i = close + 1;
        }
        // Counts characters, not symbols: CR(2) adds 4. The limit also keeps the later sums of
        // counts within int.
        total += count * static_cast<long long>(width);
        if (total > kMostPositions) fail("the picture is too long");
        symbols.push_back({c, static_cast<int>(count)});
    }
    if (symbols.empty()) fail("the picture is empty");
    return symbols;
}

Picture ReadNumeric(const Token& token, const std::vector<Symbol>& symbols) {
    const auto fail = [&](const std::string& what) {
        throw SourceError(token.where, "PICTURE " + token.text + ": " + what);
    };
    Picture picture;
    picture.category = PictureCategory::Numeric;
    // Counts the 9s and Ps on either side of the implied point, and checks
    // that the Ps stand together at one end of the digits.
    int nines = 0, nines_after_point = 0;
    int p_before_nines = 0, p_after_nines = 0, p_after_point = 0, p_runs = 0;
    bool point = false;
    char last = 0;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const Symbol& s = symbols[i];
        switch (s.symbol) {
        case 'S':
            if (i != 0 || s.count != 1) fail("S must come first, once");
            picture.is_signed = true;
            break;
        case 'V':
            if (point || s.count != 1) fail("V must come once at the most");
            point = true;
            break;
        case 'P':
            // Adjacent P entries are one run, and a 9 or a V ends it: PPP9 has one run, P9P and
            // PVP9 have two and are refused.
            if (last != 'P') ++p_runs;
            (nines == 0 ? p_before_nines : p_after_nines) += s.count;
            if (point) p_after_point += s.count;
            break;
        default:  // '9'
            // Catches a 9 after Ps that already followed a 9, as in 9P9.
            if (p_after_nines != 0) fail("P must stand at the left or the right end of the digits");
            nines += s.count;
            if (point) nines_after_point += s.count;
            break;
        }
        if (s.symbol == 'P' || s.symbol == '9') last = s.symbol;
        if (s.symbol == 'V') last = 'V';
    }
    if (nines == 0) fail("a numeric picture needs a 9");
    if (p_runs > 1) fail("P must stand at the left or the right end of the digits");
    // With Ps on the left, a written V must come before all of them: VPP99 passes, PPV99 does not.
    // Without a V the point is implied there.
    if (p_before_nines != 0 && point && p_after_point != p_before_nines) {
        fail("V must stand left of Ps at the left of the digits");
    }
    // The mirror case: 99PPV passes, 99VPP does not.
    if (p_after_nines != 0 && point && p_after_point != 0) fail("V must stand right of Ps at the right of the digits");
    // Ps count towards the limit though they store nothing: 9(29)PPP has 32 positions and is
    // refused.
    if (nines + p_before_nines + p_after_nines > kMostDigits) {
        fail("a numeric picture holds at most " + std::to_string(kMostDigits) + " digit positions, P included");
    }
    // Only 9s are stored digits; S, V and P add no position.
    picture.digits = nines;
    picture.positions = nines;
    if (p_before_nines != 0) {
        // VPP99 gives scale 4, so the digits 12 stand for .0012.
        picture.scale = p_before_nines + nines;  // .PPP999: the point is left of the Ps
    } else if (p_after_nines != 0) {
        // 99PPP gives scale -3, so the digits 12 stand for 12000.
        picture.scale = -p_after_nines;          // 999PPP: the point is right of the Ps
    } else {
        picture.scale = nines_after_point;
    }
    return picture;
}

// G(n) or N(n): n double-byte characters. B among them (DBCS editing) is
// not taken.
Picture ReadDoubleByte(const Token& token, const std::vector<Symbol>& symbols) {
    Picture picture;
    picture.category = PictureCategory::DoubleByte;
    // Expand refuses an empty picture, so there is a first symbol. The others must match it, which
    // rules out G and N together.
    const char first = symbols.front().symbol;
    for (const Symbol& s : symbols) {
        // Tested before the mismatch below, so that B gets a message of its own.
        if (s.symbol == 'B') {
            throw SourceError(token.where, "PICTURE " + token.text + ": B in a double-byte picture is not supported");
        }
        if (s.symbol != first) {
            throw SourceError(token.where,
                              "PICTURE " + token.text + ": a double-byte picture holds G alone or N alone");
        }
        picture.positions += s.count;
    }
    return picture;
}

}  // namespace

Picture ReadPicture(const Token& token) {
    const std::vector<Symbol> symbols = Expand(token);
    // Comes before the other categories, so that a mixture such as XG is refused as a double-byte
    // picture and not counted as edited text.
    for (const Symbol& s : symbols) {
        if (s.symbol == 'G' || s.symbol == 'N') return ReadDoubleByte(token, symbols);
    }
    bool only_numeric = true;      // 9 S V P
    bool only_alphanumeric = true; // X A 9
    bool has_text = false;         // X or A
    for (const Symbol& s : symbols) {
        const bool numeric = s.symbol == '9' || s.symbol == 'S' || s.symbol == 'V' || s.symbol == 'P';
        only_numeric = only_numeric && numeric;
        // A 9 fits both flags. 999 satisfies both and is taken as numeric below; 9X is
        // alphanumeric only.
        only_alphanumeric = only_alphanumeric && (s.symbol == 'X' || s.symbol == 'A' || s.symbol == '9');
        has_text = has_text || s.symbol == 'X' || s.symbol == 'A';
    }
    if (only_numeric) return ReadNumeric(token, symbols);
    Picture picture;
    picture.category = only_alphanumeric ? PictureCategory::Alphanumeric : PictureCategory::Edited;
    for (const Symbol& s : symbols) {
        if (s.symbol == 'S') {
            throw SourceError(token.where, "PICTURE " + token.text + ": S belongs in a numeric picture");
        }
        // In an edited picture V and P take no position: Z(3)V99 has 5. Beside X or A they are
        // refused.
        if (s.symbol == 'V' || s.symbol == 'P') {
            if (has_text) {
                throw SourceError(token.where, "PICTURE " + token.text + ": " + s.symbol +
                                                   " belongs in a numeric picture");
            }
            continue;
        }
        // CR and DB are one symbol but two characters: Z(4)9CR has 7 positions.
        picture.positions += s.count * (s.symbol == 'C' || s.symbol == 'D' ? 2 : 1);
    }
    return picture;
}

}  // namespace copybook
