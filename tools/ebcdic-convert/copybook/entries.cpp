/*
 * Turns the copybook's tokens into layouts in two stages. EntryReader checks the grammar one entry
 * at a time and keeps the clauses, with their positions for messages. RecordBuilder then settles
 * what takes several entries of a record: nesting, inherited USAGE and SIGN, REDEFINES, DEPENDING
 * ON and name clashes. Items stay in source order, so item i comes from entry first_ + i and a
 * group's items run up to its `end`. The first problem throws SourceError, so no partial result is
 * returned. Offsets and group sizes are not set here.
 */
#include "copybook/entries.h"

#include <algorithm>
#include <optional>
#include <set>

#include "copybook/names.h"
#include "copybook/picture.h"
#include "copybook/storage.h"

namespace copybook {

namespace {

// None means no USAGE was written. It is kept apart from Display so that an item can inherit from
// its groups, and so that a written DISPLAY can conflict with them.
enum class Usage { None, Display, DoubleByte, Binary, NativeBinary, Packed, Float, Double };

struct UsageWord {
    const char* word;
    Usage usage;
};

// Spellings that mean the same share a value; COMP-5 keeps one of its own, apart from COMP, COMP-4
// and BINARY.
constexpr UsageWord kUsages[] = {
    {"DISPLAY", Usage::Display},          {"COMP", Usage::Binary},
    {"COMPUTATIONAL", Usage::Binary},     {"COMP-4", Usage::Binary},
    {"COMPUTATIONAL-4", Usage::Binary},   {"BINARY", Usage::Binary},
    {"COMP-5", Usage::NativeBinary},      {"COMPUTATIONAL-5", Usage::NativeBinary},
    {"COMP-3", Usage::Packed},            {"COMPUTATIONAL-3", Usage::Packed},
    {"PACKED-DECIMAL", Usage::Packed},    {"COMP-1", Usage::Float},
    {"COMPUTATIONAL-1", Usage::Float},    {"COMP-2", Usage::Double},
    {"COMPUTATIONAL-2", Usage::Double},   {"DISPLAY-1", Usage::DoubleByte},
};

// Usages COBOL has that these records do not take.
const std::set<std::string> kUnsupportedUsages = {
    "INDEX", "POINTER", "POINTER-32", "PROCEDURE-POINTER", "FUNCTION-POINTER", "OBJECT", "NATIONAL",
    "COMP-6", "COMPUTATIONAL-6", "COMP-X", "COMPUTATIONAL-X", "COMP-N", "BINARY-CHAR",
    "BINARY-SHORT", "BINARY-LONG", "BINARY-DOUBLE", "FLOAT-SHORT", "FLOAT-LONG", "FLOAT-EXTENDED", "UTF-8",
};

// Clauses of data description entries that these records do not take.
const std::set<std::string> kUnsupportedClauses = {
    "EXTERNAL", "GLOBAL", "RENAMES", "TYPE", "TYPEDEF", "GROUP-USAGE", "DATE", "VOLATILE", "DYNAMIC",
    "ANY", "BASED", "PROPERTY", "CONSTANT", "SAME",
};

// The words that start a clause, which end a list of names.
const std::set<std::string> kClauseWords = {
    "PIC", "PICTURE", "USAGE", "SIGN", "LEADING", "TRAILING", "OCCURS", "VALUE", "VALUES", "JUSTIFIED",
    "JUST", "BLANK", "SYNCHRONIZED", "SYNC", "REDEFINES", "INDEXED", "ASCENDING", "DESCENDING", "DEPENDING",
};

// Takes the upper-cased word. An unsupported usage gives nullopt just as an unknown word does, so
// callers look in kUnsupportedUsages themselves.
std::optional<Usage> UsageOf(const std::string& upper) {
    for (const UsageWord& u : kUsages) {
        if (upper == u.word) return u.usage;
    }
    return std::nullopt;
}

// Decides where a name can no longer stand. Unsupported words count as well, so that they reach
// the message made for them instead of being taken for data names.
bool IsClauseWord(const Token& token) {
    return token.kind == TokenKind::Word &&
           (kClauseWords.count(token.upper) != 0 || UsageOf(token.upper) || kUnsupportedUsages.count(token.upper) != 0 ||
            kUnsupportedClauses.count(token.upper) != 0);
}

// One entry as written, before anything is inherited. The _at positions mean something only when
// their clause was given.
struct Entry {
    int level = 0;
    Position where;
    std::string name;
    // Stays true for an entry without a name, which is treated just as one named FILLER.
    bool filler = true;
    std::optional<Token> picture;
    Usage usage = Usage::None;
    Position usage_at;
    std::string usage_text;
    bool sign = false;
    bool sign_leading = false;
    bool sign_separate = false;
    Position sign_at;
    bool occurs = false;
    int occurs_min = 0;
    int occurs_max = 0;
    Position occurs_at;
    std::vector<Token> depending;  // the name, then its qualifiers
    std::optional<Token> redefines;
    bool justified = false;
    Position justified_at;
    bool blank_when_zero = false;
    bool sync = false;
    Position sync_at;
};

// A cursor over the tokens. `at_` only moves forward, one token of look-ahead is enough, and the
// references handed out stay good because the tokens are not changed. There must be at least one
// token, since Next describes the last one in its message.
class EntryReader {
public:
    explicit EntryReader(const std::vector<Token>& tokens) : tokens_(tokens) {}

    std::vector<Entry> ReadAll() {
        std::vector<Entry> entries;
        while (at_ < tokens_.size()) {
            // A level 88 entry comes back empty and is dropped. The argument tells whether an item
            // was read before it.
            std::optional<Entry> entry = ReadEntry(!entries.empty());
            if (entry) entries.push_back(std::move(*entry));
        }
        return entries;
    }

private:
    [[noreturn]] void Fail(const Token& token, const std::string& what) const { throw SourceError(token.where, what); }

    // The next token; at the end of the copybook, an error that names what
    // was to come.
    const Token& Next(const char* expected) {
        if (at_ >= tokens_.size()) {
            // Nothing is left to point at, so the error is placed at the last token there is.
            throw SourceError(tokens_.back().where, std::string("the copybook ends where ") + expected +
                                                        " should follow " + Describe(tokens_.back()));
        }
        return tokens_[at_++];
    }
    const Token* Peek() const { return at_ < tokens_.size() ? &tokens_[at_] : nullptr; }
    bool PeekIs(const char* upper) const {
        const Token* token = Peek();
        return token != nullptr && token->kind == TokenKind::Word && token->upper == upper;
    }
    void SkipOptional(const char* upper) {
        if (PeekIs(upper)) ++at_;
    }

    int ReadInteger(const char* what) {
        const Token& token = Next(what);
        // Digits alone, so a sign or a point is refused. Nine of them at the most keep the value
        // at 999999999, which fits a 32-bit int for std::stoi.
        if (token.kind != TokenKind::Number || token.text.find_first_not_of("0123456789") != std::string::npos ||
            token.text.size() > 9) {
            Fail(token, std::string("expected ") + what + ", found " + Describe(token));
        }
        return std::stoi(token.text);
    }

    // A data name, as REDEFINES, DEPENDING ON and KEY take it.
    const Token& ReadName(const char* after) {
        const Token& token = Next("a data name");
        // Clause words are refused so that a forgotten name is reported here, as in REDEFINES PIC
        // X, instead of swallowing the next clause.
        if (token.kind != TokenKind::Word || IsClauseWord(token)) {
            Fail(token, std::string(after) + " needs a data name, not " + Describe(token));
        }
        return token;
    }

    // A qualified name: NAME [OF|IN NAME]...
    std::vector<Token> ReadQualifiedName(const char* after) {
        // Order matters to ResolveDepending: N OF HEADER OF REC gives {N, HEADER, REC}, the
        // innermost group first.
        std::vector<Token> names{ReadName(after)};
        while (PeekIs("OF") || PeekIs("IN")) {
            ++at_;
            names.push_back(ReadName(after));
        }
        return names;
    }

    // Names up to the next clause or the period, as KEY IS and INDEXED BY
    // list them.
    void SkipNames(const char* after) {
        ReadName(after);
        while (Peek() != nullptr && Peek()->kind == TokenKind::Word && !IsClauseWord(*Peek())) ++at_;
    }

    void SkipValue(const Token& clause) {
        SkipOptional("IS");
        SkipOptional("ARE");
        SkipOptional("ALL");
        // Takes one token as the value and keeps nothing, since an initial value does not change
        // the layout. A period here would be the end of the entry, swallowed as a value.
        const Token& value = Next("a value");
        if (value.kind == TokenKind::Period) Fail(value, clause.text + " needs a value before the period");
    }

    std::optional<Entry> ReadEntry(bool after_item) {
        const Token& level_token = Next("a level number");
        // One or two digits, so 1 and 01 are the same level.
        if (level_token.kind != TokenKind::Number || level_token.text.find_first_not_of("0123456789") != std::string::npos ||
            level_token.text.size() > 2) {
            Fail(level_token, "expected a level number, found " + Describe(level_token));
        }
        Entry entry;
        entry.level = std::stoi(level_token.text);
        entry.where = level_token.where;
        // Levels 66 and 88 are dealt with before the range test below, which would refuse them
        // with a less useful message.
        if (entry.level == 66) Fail(level_token, "level 66 (RENAMES) is not supported");
        if (entry.level == 88) {
            if (!after_item) Fail(level_token, "a level 88 condition needs an item before it");
            // Condition names give values to test, nothing of the layout.
            while (Next("the period that ends the entry").kind != TokenKind::Period) {
            }
            return std::nullopt;
        }
        if (entry.level == 0 || (entry.level > 49 && entry.level != 77)) {
            Fail(level_token, "level " + level_token.text + " is not a level number: 01 to 49, 66, 77 or 88");
        }
        const Token* name = Peek();
        // The name is optional: in 05 PIC X(3) the next word starts a clause, so it is left for
        // the loop below and the entry stays unnamed.
        if (name != nullptr && name->kind == TokenKind::Word && !IsClauseWord(*name)) {
            ++at_;
            if (name->upper != "FILLER") {
                CheckDataName(*name);
                entry.name = name->text;
                entry.filler = false;
            }
        }
        // Clauses may come in any order. Only the period ends the entry, and without one Next
        // throws.
        while (true) {
            const Token& token = Next("the period that ends the entry");
            if (token.kind == TokenKind::Period) break;
            ReadClause(token, entry);
        }
        return entry;
    }

    void CheckDataName(const Token& name) const {
        const std::string& text = name.upper;
        const bool letters = std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        const bool valid = std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
        // 12-A is a name; A- and a word without letters are not. The decode plan writes names into
        // JSON keys unescaped and relies on this set of characters. The test for letters comes
        // first, so front() and back() are not reached on an empty text.
        if (!letters || !valid || text.front() == '-' || text.back() == '-') {
            Fail(name, Describe(name) + " is not a data name");
        }
    }

    // The clause's first word has already been taken; each branch takes the rest of its clause and
    // leaves `at_` on the next one.
    void ReadClause(const Token& token, Entry& entry) {
        if (token.kind != TokenKind::Word) Fail(token, "expected a clause, found " + Describe(token));
        const std::string& word = token.upper;
        if (word == "PIC" || word == "PICTURE") {
            if (entry.picture) Fail(token, "PICTURE is given twice");
            SkipOptional("IS");
            const Token& picture = Next("a picture string");
            // A number token is accepted too, since 999 is a picture. The string itself is checked
            // later, by ReadPicture in Describe.
            if (picture.kind == TokenKind::Period || picture.kind == TokenKind::Literal) {
                Fail(picture, "PICTURE needs a picture string, not " + Describe(picture));
            }
            entry.picture = picture;
        } else if (word == "USAGE") {
            SkipOptional("IS");
            ReadUsage(Next("a usage"), entry);
        } else if (UsageOf(word) || kUnsupportedUsages.count(word) != 0) {
            // The word USAGE may be left out, as in PIC 9(5) COMP-3. Unsupported usages take this
            // path as well, for the message ReadUsage gives.
            ReadUsage(token, entry);
        } else if (word == "SIGN" || word == "LEADING" || word == "TRAILING") {
            if (entry.sign) Fail(token, "SIGN is given twice");
            // Points at the word that says which end: the clause word itself for a bare LEADING or
            // TRAILING, the word after SIGN IS otherwise.
            const Token* position = &token;
            if (word == "SIGN") {
                SkipOptional("IS");
                position = &Next("LEADING or TRAILING");
                if (position->upper != "LEADING" && position->upper != "TRAILING") {
                    Fail(*position, "SIGN needs LEADING or TRAILING, not " + Describe(*position));
                }
            }
            entry.sign = true;
            // The position of the clause's first word, even when SIGN comes before LEADING.
            entry.sign_at = token.where;
            entry.sign_leading = position->upper == "LEADING";
            if (PeekIs("SEPARATE")) {
                ++at_;
                entry.sign_separate = true;
                SkipOptional("CHARACTER");
            }
        } else if (word == "OCCURS") {
            ReadOccurs(token, entry);
        } else if (word == "REDEFINES") {
            if (entry.redefines) Fail(token, "REDEFINES is given twice");
            // Only the name is kept; it is resolved once all items of the record exist.
            entry.redefines = ReadName("REDEFINES");
        } else if (word == "VALUE" || word == "VALUES") {
            SkipValue(token);
        } else if (word == "JUSTIFIED" || word == "JUST") {
            SkipOptional("RIGHT");
            entry.justified = true;
            entry.justified_at = token.where;
        } else if (word == "BLANK") {
            SkipOptional("WHEN");
            const Token& zero = Next("ZERO");
            if (zero.upper != "ZERO" && zero.upper != "ZEROS" && zero.upper != "ZEROES") {
                Fail(zero, "BLANK WHEN needs ZERO, not " + Describe(zero));
            }
            entry.blank_when_zero = true;
        } else if (word == "SYNCHRONIZED" || word == "SYNC") {
            // LEFT and RIGHT are accepted, but which one was given is not kept.
            if (PeekIs("LEFT") || PeekIs("RIGHT")) ++at_;
            entry.sync = true;
            entry.sync_at = token.where;
        } else if (kUnsupportedClauses.count(word) != 0) {
            Fail(token, "the " + token.text + " clause is not supported");
        } else {
            Fail(token, Describe(token) + " is not a clause of a data description entry");
        }
    }

    void ReadUsage(const Token& token, Entry& entry) {
        // NATIONAL is also in kUnsupportedUsages, so this test must come first for its fuller
        // message to appear.
        if (token.upper == "NATIONAL") Fail(token, "USAGE " + token.text + " (UTF-16) is not supported");
        if (kUnsupportedUsages.count(token.upper) != 0) Fail(token, "USAGE " + token.text + " is not supported");
        const std::optional<Usage> usage = UsageOf(token.upper);
        if (!usage) Fail(token, Describe(token) + " is not a usage");
        // Compares with None and not with the new usage, so writing the same usage twice is
        // refused as well.
        if (entry.usage != Usage::None) Fail(token, "USAGE is given twice");
        entry.usage = *usage;
        entry.usage_at = token.where;
        entry.usage_text = token.text;
    }

    // The phrases are taken in one fixed order: TO, TIMES, DEPENDING ON, keys, indexes. One out of
    // place is left to ReadClause, which has no branch for it and refuses it.
    void ReadOccurs(const Token& token, Entry& entry) {
        if (entry.occurs) Fail(token, "OCCURS is given twice");
        entry.occurs = true;
        entry.occurs_at = token.where;
        entry.occurs_min = ReadInteger("the number of occurrences");
        // OCCURS 5 gives 5 and 5; OCCURS 0 TO 10 gives 0 and 10.
        entry.occurs_max = entry.occurs_min;
        if (PeekIs("TO")) {
            ++at_;
            entry.occurs_max = ReadInteger("the most occurrences");
        }
        SkipOptional("TIMES");
        if (PeekIs("DEPENDING")) {
            ++at_;
            SkipOptional("ON");
            entry.depending = ReadQualifiedName("DEPENDING ON");
        }
        // Key and index names are checked for form and passed over, since they take no room in the
        // record.
        while (PeekIs("ASCENDING") || PeekIs("DESCENDING")) {
            ++at_;
            SkipOptional("KEY");
            SkipOptional("IS");
            SkipNames("KEY");
        }
        if (PeekIs("INDEXED")) {
            ++at_;
            SkipOptional("BY");
            SkipNames("INDEXED BY");
        }
        // A least count of 0 is fine with a larger maximum, but OCCURS 0 alone leaves a maximum of
        // 0 and is refused.
        if (entry.occurs_max == 0 || entry.occurs_max < entry.occurs_min) {
            Fail(token, "OCCURS " + std::to_string(entry.occurs_min) + " TO " + std::to_string(entry.occurs_max) +
                            " has no occurrences to give");
        }
        // A varying count must be found somewhere in the record. DEPENDING ON with equal bounds is
        // allowed.
        if (entry.occurs_min != entry.occurs_max && entry.depending.empty()) {
            Fail(token, "OCCURS ... TO ... needs DEPENDING ON");
        }
    }

    const std::vector<Token>& tokens_;
    std::size_t at_ = 0;
};


// Builds one record's items from its entries [first, end).
class RecordBuilder {
public:
    RecordBuilder(const std::vector<Entry>& entries, std::size_t first, std::size_t end)
        : entries_(entries), first_(first), end_(end) {}

    // The order of the passes matters. Items and parents come first, then `end`, by which Describe
    // tells groups from elementary items, then the kinds, which ResolveDepending needs to judge a
    // count. The layout is moved out at the end, so a builder serves once.
    Layout Build() {
        const Entry& record = entries_[first_];
        if (record.occurs) {
            throw SourceError(record.occurs_at, "a level " + LevelText(record.level) + " item cannot have OCCURS");
        }
        // Works as a stack from the record down to the latest item. For levels 01, 05, 10, 05 the
        // second 05 removes the 10 and the first 05, and the record becomes its parent.
        std::vector<int> open;              // the items later entries may belong to
        std::vector<int> last_child_level;  // of each item, 0 while it has none
        for (std::size_t e = first_; e < end_; ++e) {
            const Entry& entry = entries_[e];
            int parent = -1;
            if (e != first_) {
                if (entry.level == 77) throw SourceError(entry.where, "level 77 starts a record of its own");
                while (!open.empty() && items()[open.back()].level >= entry.level) open.pop_back();
                // After a level 77 record nothing stays open, since no level that can follow
                // within it is higher, so an item under it is refused here.
                if (open.empty() || items()[open.front()].level == 77) {
                    throw SourceError(entry.where, "level " + LevelText(entry.level) + " has no group to belong to");
                }
                parent = open.back();
                const int siblings = last_child_level[parent];
                // Items directly under one group must share a level. In 01, 05, 10, 07 the 07
                // falls under the 05, whose earlier child has level 10, and is refused.
                if (siblings != 0 && siblings != entry.level) {
                    throw SourceError(entry.where, "level " + LevelText(entry.level) +
                                                       " matches no level of the items before it");
                }
                last_child_level[parent] = entry.level;
            }
            // Both vectors are indexed like the items, except `open`, which holds item indexes;
            // last_child_level must grow by one with each item.
            open.push_back(AddItem(entry, parent));
            last_child_level.push_back(0);
        }
        for (std::size_t i = 0; i < items().size(); ++i) {
            // Each item moves the end of every group above it past itself, and the last one below
            // a group settles it. With items 2 and 3 in group 1 and item 4 after them, group 1
            // ends at 4 and the record at 5.
            for (int p = items()[i].parent; p >= 0; p = items()[p].parent) items()[p].end = static_cast<int>(i) + 1;
        }
        for (std::size_t i = 0; i < items().size(); ++i) Describe(i, entries_[first_ + i]);
        for (std::size_t i = 0; i < items().size(); ++i) {
            const Entry& entry = entries_[first_ + i];
            if (entry.redefines) ResolveRedefines(i, *entry.redefines);
            if (!entry.depending.empty()) ResolveDepending(i, entry);
            CheckNames(i);
        }
        return std::move(layout_);
    }

private:
    std::vector<Item>& items() { return layout_.items; }
    const std::vector<Item>& items() const { return layout_.items; }

    static std::string NameOf(const Item& item) { return item.filler ? "FILLER" : item.name; }

    int AddItem(const Entry& entry, int parent) {
        const int index = static_cast<int>(items().size());
        Item item;
        item.level = entry.level;
        item.name = entry.name;
        item.filler = entry.filler;
        item.parent = parent;
        // Covers the item alone until Build extends it over the items below.
        item.end = index + 1;
        item.line = entry.where.line;
        item.column = entry.where.column;
        item.file = entry.where.file;
        item.occurs_min = entry.occurs_min;
        item.occurs_max = entry.occurs ? entry.occurs_max : 0;
        const std::string prefix = parent >= 0 ? items()[parent].path : "";
        // An unnamed item passes its parent's path on, so A in a FILLER group of REC has the path
        // REC.A, the same as an A directly in REC. CheckNames finds clashes by this.
        item.path = entry.filler ? prefix : prefix.empty() ? entry.name : prefix + "." + entry.name;
        items().push_back(std::move(item));
        return index;
    }

    // Sets the kind and what goes with it from the item's entry and the
    // entries of the groups above it.
    void Describe(std::size_t index, const Entry& entry) {
        Item& item = items()[index];
        // Items below make it a group. Its USAGE, SIGN and SYNCHRONIZED are not applied here: each
        // elementary item below looks them up in its own turn.
        if (item.end > static_cast<int>(index) + 1) {
            if (entry.picture) {
                throw SourceError(entry.picture->where, NameOf(item) + " has a PICTURE and items below it");
            }
            if (entry.justified) throw SourceError(entry.justified_at, "JUSTIFIED belongs to an elementary item");
            if (entry.sync && item.level != 1) {
                throw SourceError(entry.sync_at, "SYNCHRONIZED on a group is taken at level 01 only");
            }
            item.kind = Kind::Group;
            return;
        }
        Usage usage = entry.usage;
        Position usage_at = entry.usage_at;
        std::string usage_text = entry.usage_text;
        bool sync = entry.sync;
        // Starts with the item's own SIGN; with none, the loop takes that of the nearest group
        // that has one.
        const Entry* sign_from = entry.sign ? &entry : nullptr;
        for (int p = item.parent; p >= 0; p = items()[p].parent) {
            const Entry& group = entries_[first_ + static_cast<std::size_t>(p)];
            if (group.usage != Usage::None) {
                // Usages along the way up must agree: an item under a COMP-3 group inside a COMP
                // group is refused, even if it names no usage itself.
                if (usage != Usage::None && usage != group.usage) {
                    throw SourceError(usage_at, "USAGE " + usage_text + " differs from USAGE " + group.usage_text +
                                                    " of the group it belongs to");
                }
                usage = group.usage;
                // A usage the item wrote itself keeps its own position and wording for messages;
                // an inherited one points at the group.
                if (entry.usage == Usage::None) {
                    usage_at = group.usage_at;
                    usage_text = group.usage_text;
                }
            }
            if (group.sign && sign_from == nullptr) sign_from = &group;
            sync = sync || group.sync;
        }
        // Noted before the default is filled in: PIC G without a usage is accepted, while the same
        // picture with DISPLAY written out is refused.
        const bool usage_given = usage != Usage::None;
        if (usage == Usage::None) usage = Usage::Display;
        if (usage == Usage::Float || usage == Usage::Double) {
            if (entry.picture) throw SourceError(entry.picture->where, "USAGE " + usage_text + " takes no PICTURE");
            item.kind = usage == Usage::Float ? Kind::Float : Kind::Double;
            item.is_signed = true;
            // Floating-point items have a fixed size and are always signed, with no picture to say
            // so.
            item.size = usage == Usage::Float ? 4 : 8;
        } else {
            if (!entry.picture) throw SourceError(entry.where, NameOf(item) + " has no PICTURE and no items below it");
            const Picture picture = ReadPicture(*entry.picture);
            item.picture = entry.picture->text;
            // Tested ahead of the usage, so that a double-byte picture with the wrong usage gets
            // its own message and the next branch can refuse DISPLAY-1 with any other picture.
            if (picture.category == PictureCategory::DoubleByte) {
                if (usage_given && usage != Usage::DoubleByte) {
                    throw SourceError(usage_at, "USAGE " + usage_text + " does not hold PIC " + item.picture +
                                                    ", whose double-byte characters take DISPLAY-1");
                }
                item.kind = Kind::DoubleByte;
                // Two bytes a character: 5 positions take 10 bytes.
                item.size = 2 * static_cast<std::size_t>(picture.positions);
            } else if (usage == Usage::DoubleByte) {
                throw SourceError(usage_at, "USAGE " + usage_text + " needs a PICTURE of G or N, not " + item.picture);
            } else if (picture.category != PictureCategory::Numeric) {
                // Any other picture that is not numeric holds characters, one byte a position, and
                // only DISPLAY fits it.
                if (usage != Usage::Display) {
                    throw SourceError(usage_at, "USAGE " + usage_text + " needs a numeric PICTURE, not " + item.picture);
                }
                item.kind = Kind::Text;
                item.size = static_cast<std::size_t>(picture.positions);
            } else {
                // Must be set before MakeNumeric, which works the size out from the digits.
                item.digits = picture.digits;
                item.scale = picture.scale;
                item.is_signed = picture.is_signed;
                MakeNumeric(item, usage, usage_at, usage_text);
            }
        }
        if (sign_from != nullptr) {
            // An inherited SIGN is passed over where it does not fit, as one group may hold items
            // of many kinds; an item's own SIGN that does not fit is an error. A separate sign
            // takes a byte of its own, so 5 digits take 6 bytes.
            if (item.kind == Kind::Zoned && item.is_signed) {
                item.sign_leading = sign_from->sign_leading;
                item.sign_separate = sign_from->sign_separate;
                if (item.sign_separate) ++item.size;
            } else if (sign_from == &entry) {
                throw SourceError(entry.sign_at, "SIGN needs a signed numeric DISPLAY item, with S in its PICTURE");
            }
        }
        if (entry.justified) {
            if (!item.text()) throw SourceError(entry.justified_at, "JUSTIFIED belongs to a text item");
            item.justified = true;
        }
        // Kept for zoned items only; on other elementary items the clause has no effect.
        item.blank_when_zero = entry.blank_when_zero && item.kind == Kind::Zoned;
        item.synchronized = sync;
    }

    // Turns the digit count into a kind and size. Describe has already dealt with floating-point
    // and double-byte usages, so the default case is DISPLAY.
    static void MakeNumeric(Item& item, Usage usage, Position usage_at, const std::string& usage_text) {
        switch (usage) {
        case Usage::Binary:
        case Usage::NativeBinary:
            if (item.digits > 18) {
                throw SourceError(usage_at, "USAGE " + usage_text + " holds at most 18 digits, not " +
                                                std::to_string(item.digits));
            }
            item.kind = usage == Usage::Binary ? Kind::Binary : Kind::NativeBinary;
            item.size = BinarySize(item.digits);
            break;
        case Usage::Packed:
            item.kind = Kind::Packed;
            // Two digits a byte, with the last half byte for the sign: 5 digits take 3 bytes, and
            // so do 4, with half a byte to spare.
            item.size = static_cast<std::size_t>(item.digits / 2 + 1);
            break;
        default:
            item.kind = Kind::Zoned;
            item.size = static_cast<std::size_t>(item.digits);
            break;
        }
    }

    void ResolveRedefines(std::size_t index, const Token& name) {
        Item& item = items()[index];
        // Records share the record area anyway: each 01 is a layout.
        if (item.parent < 0) return;
        // The object is the sibling before it that redefines nothing.
        int object = -1;
        // Items inside earlier siblings have another parent and are passed over, and so are
        // siblings that redefine something. With B and then C both redefining A, C still finds A.
        for (int i = static_cast<int>(index) - 1; i > item.parent; --i) {
            if (items()[i].parent == item.parent && !entries_[first_ + static_cast<std::size_t>(i)].redefines) {
                object = i;
                break;
            }
        }
        // Only that nearest sibling is accepted; a matching name further back is refused.
        if (object < 0 || UpperCase(items()[object].name) != name.upper) {
            throw SourceError(name.where, "REDEFINES " + name.text +
                                              ": the item it redefines must come right before it, at its level");
        }
        if (items()[object].occurs()) {
            throw SourceError(name.where, "REDEFINES " + name.text + ": an item with OCCURS cannot be redefined");
        }
        item.redefines = object;
        // Marks the object and this item, each with the items below it, and leaves out what lies
        // between. With A at 1 to 3, B at 4 to 5 and C at 6, resolving C marks 1 to 3 and 6; B was
        // marked in its own turn. The decode plan makes marked items lenient.
        for (int i = object; i < item.end; ++i) {
            if (i < items()[object].end || i >= static_cast<int>(index)) items()[i].in_alternative = true;
        }
    }

    // Gathers every item the name could mean, because both none and more than one are errors.
    void ResolveDepending(std::size_t index, const Entry& entry) {
        const Token& name = entry.depending.front();
        std::vector<int> found;
        for (int i = 0; i < static_cast<int>(items().size()); ++i) {
            if (items()[i].filler || UpperCase(items()[i].name) != name.upper) continue;
            // Each qualifier names a group above the one before it.
            int at = i;
            for (std::size_t q = 1; q < entry.depending.size() && at >= 0; ++q) {
                // Climbs until the qualifier matches, so groups in between may be left out: N OF
                // REC finds an N in REC's group HEADER. A qualifier that matches nothing leaves
                // `at` at -1 and drops the candidate.
                int p = items()[at].parent;
                while (p >= 0 && UpperCase(items()[p].name) != entry.depending[q].upper) p = items()[p].parent;
                at = p;
            }
            if (at >= 0) found.push_back(i);
        }
        const std::string clause = "DEPENDING ON " + name.text;
        if (found.empty()) throw SourceError(name.where, clause + ": no such item in this record");
        if (found.size() > 1) {
            throw SourceError(name.where, clause + ": more than one item has that name; qualify it with OF");
        }
        const Item& count = items()[found.front()];
        // A scale above 0 means decimal places. A floating-point count is refused even when its
        // value would be whole.
        if (!count.numeric() || count.scale > 0 || count.kind == Kind::Float || count.kind == Kind::Double) {
            throw SourceError(name.where, clause + ": the count must be a numeric integer item");
        }
        // Also refuses a count inside the table itself. Steps of the decode plan follow item
        // order, so the count's step comes before the loop that needs it.
        if (found.front() >= static_cast<int>(index)) {
            throw SourceError(name.where, clause + ": the count must come before the table");
        }
        items()[index].depending_on = found.front();
    }

    // The names that become keys of one JSON object must differ: those of
    // a group's items, with the items of an unnamed group among them.
    void CheckNames(std::size_t index) {
        const Item& item = items()[index];
        if (item.filler) {
            // Both the decode plan and the CSV columns leave an unnamed table out whole, so named
            // items in it would vanish from the output. Refusing it here prevents that.
            if (item.occurs() && item.kind == Kind::Group) {
                for (int i = static_cast<int>(index) + 1; i < item.end; ++i) {
                    if (!items()[i].filler) {
                        throw SourceError({item.file, item.line, item.column},
                                          "a FILLER table with named items in it is not supported");
                    }
                }
            }
            return;
        }
        // Looks at later items only, so each pair is compared once and the error points at the
        // second of the two. Letter case does not set names apart. The size test is a cheap filter
        // ahead of the upper-casing.
        for (std::size_t i = index + 1; i < items().size(); ++i) {
            const Item& other = items()[i];
            if (!other.filler && other.path.size() == item.path.size() && UpperCase(other.path) == UpperCase(item.path) &&
                KeyScope(i) == KeyScope(index)) {
                throw SourceError({other.file, other.line, other.column},
                                  other.name + " is named twice in " + (item.parent < 0 ? "the copybook" :
                                                                        NameOf(items()[KeyScope(index)])));
            }
        }
    }

    // The nearest named group above the item: its JSON object.
    int KeyScope(std::size_t index) const {
        // Stops at index 0 even when the record is unnamed, since the record is an object in any
        // case. For the record itself the result is -1.
        int p = items()[index].parent;
        while (p > 0 && items()[p].filler) p = items()[p].parent;
        return p;
    }

    // The entries of the whole copybook, of which this builder reads only [first_, end_). They
    // must outlive it.
    const std::vector<Entry>& entries_;
    std::size_t first_;
    std::size_t end_;
    Layout layout_;
};

}  // namespace

std::vector<Layout> ReadEntries(const std::vector<Token>& tokens) {
    // EntryReader needs at least one token, so the empty case is settled before it runs.
    if (tokens.empty()) throw SourceError({0, 1, 1}, "the copybook has no data description entries");
    const std::vector<Entry> entries = EntryReader(tokens).ReadAll();
    if (entries.empty()) throw SourceError(tokens.front().where, "the copybook has no data description entries");
    std::vector<Layout> layouts;
    std::size_t first = 0;
    while (first < entries.size()) {
        const Entry& record = entries[first];
        // Can only fail for the first entry, since each later record starts where the scan below
        // found a level 01 or 77.
        if (record.level != 1 && record.level != 77) {
            throw SourceError(record.where, "a record starts at level 01 or 77, not " + LevelText(record.level));
        }
        std::size_t end = first + 1;
        while (end < entries.size() && entries[end].level != 1 && entries[end].level != 77) ++end;
        // Each record is built alone: levels 01, 05, 05, 01, 05 give [0, 3) and [3, 5). A count in
        // another record is therefore not found.
        layouts.push_back(RecordBuilder(entries, first, end).Build());
        first = end;
    }
    return layouts;
}

}  // namespace copybook
