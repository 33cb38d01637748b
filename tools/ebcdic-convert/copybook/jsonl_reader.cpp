// JSON Lines to records: each line is parsed in place by RapidJSON's SAX
// reader, numbers kept as their text, and its values handed to the record
// builder as they come.
#include <cstring>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "copybook/readers.h"
#include "copybook/record_builder.h"

namespace copybook {

namespace {

// In-situ parsing hands the handler pointers into buffer_, on which Offset relies. Numbers kept as
// strings arrive at RawNumber digit for digit, with no double in between.
constexpr unsigned kParseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;

// What one layout's JSON objects hold: for each group, its members by
// name, with those of an unnamed group among them.
struct LayoutKeys {
    explicit LayoutKeys(const Layout& layout) : members(layout.items.size()) {
        // A layout that is one elementary item still comes as an object, with that item as its
        // only key.
        if (layout.items[0].elementary()) {
            root.push_back(0);
        } else {
            Collect(layout, 0, root);
        }
        for (std::size_t i = 0; i < layout.items.size(); ++i) {
            if (layout.items[i].kind == Kind::Group) Collect(layout, static_cast<int>(i), members[i]);
        }
    }
    static void Collect(const Layout& layout, int group, std::vector<int>& into) {
        // Items lie parent first, and `end` is the index after an item's last descendant, so
        // stepping to it moves to the next sibling: from a child at 1 with end 4 to the one at 4.
        // Unnamed elementary items and unnamed tables are left out, so no key reaches them.
        for (int child = group + 1; child < layout.items[group].end; child = layout.items[child].end) {
            const Item& item = layout.items[child];
            if (!item.filler) {
                into.push_back(child);
            } else if (item.kind == Kind::Group && !item.occurs()) {
                Collect(layout, child, into);
            }
        }
    }
    std::vector<int> root;
    std::vector<std::vector<int>> members;
};

// Feed cuts the input into lines and ParseLine runs RapidJSON over each, which calls back the
// handler methods here. Key settles which item comes next, Value checks the JSON type against that
// item and passes text to the layout's builder, and frames_ tracks the open objects and arrays.
// Once the line has parsed, Build makes the record and the consumer takes it. The first failure is
// final: Feed and Finish then return false.
class JsonLinesReader : public TextToRecords {
public:
    JsonLinesReader(const Book& book, const RecordSelection& selection, const TextTables& tables, FloatFormat floats,
                    RecordConsumer& consumer)
        : book_(book), consumer_(consumer), wrapped_(selection.layouts.size() > 1) {
        for (int layout : selection.layouts) {
            // builders_, keys_ and seen_ run parallel to layouts_, and layout_ indexes all four;
            // it is not an index into book.layouts.
            builders_.emplace_back(book.layouts[layout], tables, floats);
            keys_.emplace_back(book.layouts[layout]);
            seen_.emplace_back(book.layouts[layout].items.size(), 0);
        }
        layouts_ = selection.layouts;
    }

    // A slice may end anywhere in a line: the rest waits in carry_ until a later slice brings the
    // '\n' or Finish is called.
    bool Feed(const unsigned char* data, std::size_t size) override {
        if (!error_.empty()) return false;
        const char* text = reinterpret_cast<const char*>(data);
        while (size != 0) {
            const void* found = std::memchr(text, '\n', size);
            const std::size_t length = found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : size;
            // Checked before anything is appended, so carry_ stays within the limit even when no
            // '\n' ever comes. ParseLine has not counted this line yet, hence line_ + 1.
            if (carry_.size() + length > kMostLineBytes) {
                return Fail("line " + std::to_string(line_ + 1) + " is longer than " + std::to_string(kMostLineBytes) +
                            " bytes");
            }
            if (found == nullptr) {
                carry_.insert(carry_.end(), text, text + length);
                return true;
            }
            bool parsed;
            // A line that lies whole in the slice skips carry_. An empty line is parsed as well
            // and fails, as it holds no JSON value.
            if (carry_.empty()) {
                parsed = ParseLine(text, length);
            } else {
                carry_.insert(carry_.end(), text, text + length);
                parsed = ParseLine(carry_.data(), carry_.size());
                carry_.clear();
            }
            if (!parsed) return false;
            text += length + 1;
            size -= length + 1;
        }
        return true;
    }

    // ParseLine counts up before it parses, so the number before the wanted one is stored.
    void NumberNextLine(std::uint64_t line) override { line_ = line - 1; }

    // carry_ keeps its bytes, which may be the start of a line; buffer_ is filled afresh by each
    // ParseLine and can go.
    void Trim() override {
        carry_.shrink_to_fit();
        buffer_.clear();
        buffer_.shrink_to_fit();
    }

    // The last line may lack its '\n'.
    bool Finish() override {
        if (!error_.empty()) return false;
        if (carry_.empty()) return true;
        const bool parsed = ParseLine(carry_.data(), carry_.size());
        carry_.clear();
        return parsed;
    }

    // RapidJSON's handler.
    bool Null() { return Value(Event::Null, nullptr, 0, Here(4)); }
    // The literal has been read when this is called, so Here steps back over its length to its
    // first character.
    bool Bool(bool value) { return Value(Event::Bool, value ? "true" : "false", value ? 4 : 5, Here(value ? 4 : 5)); }
    // The handler interface asks for these; with numbers kept as strings, RawNumber is called in
    // their place.
    bool Int(int) { return true; }
    bool Uint(unsigned) { return true; }
    bool Int64(std::int64_t) { return true; }
    bool Uint64(std::uint64_t) { return true; }
    bool Double(double) { return true; }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return Value(Event::Number, text, length, Offset(text));
    }
    // The text starts after the opening quote, and messages point at the quote.
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return Value(Event::String, text, length, Offset(text) - 1);
    }
    bool StartObject() { return Value(Event::Object, nullptr, 0, Here(1)); }
    // In the wrapper object the key picks the layout; anywhere else it picks the item that the
    // next Value call fills.
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        Frame& frame = frames_.back();
        const std::size_t at = Offset(text) - 1;
        if (frame.item == kWrapper) {
            // layout_ is already set when a second key turns up in the wrapper.
            if (layout_ >= 0) return Refuse(at, "a line holds one record: {\"LAYOUT\": {...}}");
            for (std::size_t k = 0; k < layouts_.size(); ++k) {
                if (book_.layouts[layouts_[k]].name() == std::string_view(text, length)) layout_ = static_cast<int>(k);
            }
            if (layout_ < 0) return Refuse(at, "no record chosen is named '" + std::string(text, length) + "'");
            return true;
        }
        const Layout& layout = builders_[layout_].layout();
        const std::vector<int>& members = frame.item == kRoot ? keys_[layout_].root : keys_[layout_].members[frame.item];
        // Keys mostly come in the layout's order: from the one after the
        // last found, round to it.
        std::size_t k = frame.cursor;
        // With members A, B, C and B found last, the order is C, A, B. The cursor may stand one
        // past the end, which the wrap at the top of the loop mends; an empty list is never
        // indexed.
        for (std::size_t n = 0; n < members.size(); ++n, ++k) {
            if (k == members.size()) k = 0;
            const std::string& name = layout.items[members[k]].name;
            if (name.size() == length && std::memcmp(name.data(), text, length) == 0) {
                frame.pending = members[k];
                frame.cursor = k + 1;
                // Each frame has a serial of its own, counted from 1 and never reset, so seen_
                // needs no clearing between lines or between the elements of a table.
                std::uint64_t& seen = seen_[layout_][members[k]];
                if (seen == frame.serial) return Refuse(at, "'" + name + "' is given twice");
                seen = frame.serial;
                return true;
            }
        }
        const std::string where = frame.item == kRoot ? layout.name() : layout.items[frame.item].name;
        return Refuse(at, where + " has no item named '" + std::string(text, length) + "'");
    }
    bool EndObject(rapidjson::SizeType) {
        frames_.pop_back();
        return true;
    }
    bool StartArray() { return Value(Event::Array, nullptr, 0, Here(1)); }
    bool EndArray(rapidjson::SizeType) {
        // Copied, because pop_back destroys the frame. Only a table with a DEPENDING ON count
        // reports its length, and null elements are part of it.
        const Frame frame = frames_.back();
        frames_.pop_back();
        const Item& item = builders_[layout_].layout().items[frame.item];
        if (item.depending_on >= 0) {
            builders_[layout_].Length(frame.item, frame.elements, true, static_cast<std::uint32_t>(frame.column));
        }
        return true;
    }

private:
    // Both are negative, so neither can be taken for an item index.
    static constexpr int kRoot = -1;
    static constexpr int kWrapper = -2;

    enum class Event { Null, Bool, Number, String, Object, Array };

    // One open object or array. Key uses cursor, pending and serial; elements and column matter to
    // arrays alone.
    struct Frame {
        bool array = false;
        int item = kRoot;              // the group or table; kRoot, kWrapper for the line's object
        std::uint32_t base = 0;        // element offset of what it holds
        std::size_t cursor = 0;        // where the next key is looked for first
        int pending = -1;              // the item the next value is for
        int elements = 0;              // of an array so far
        std::size_t column = 0;        // of an array's '['
        std::uint64_t serial = 0;      // tells this object from others, for keys given twice
    };

    bool Fail(std::string what) {
        error_ = std::move(what);
        return false;
    }

    // Decoding in place never moves where a token starts, so an offset in buffer_ holds for
    // original_ too.
    std::size_t Offset(const char* text) const { return static_cast<std::size_t>(text - buffer_.data()); }
    std::size_t Here(std::size_t length) const { return stream_->Tell() - length; }

    // Only notes the problem; the false stops RapidJSON, and ParseLine then builds the message.
    bool Refuse(std::size_t at, std::string what) {
        problem_at_ = at;
        problem_ = std::move(what);
        return false;
    }

    // Counted in original_, since decoding escapes has overwritten parts of buffer_. original_
    // points into the slice or carry_ and is good only while ParseLine runs.
    std::string Describe(std::size_t at) const {
        return "line " + std::to_string(line_) + ", column " + std::to_string(CharacterColumn(original_, at));
    }

    // May reallocate frames_, so a reference to a frame must not be used after it; Value returns
    // straight after each call.
    void Push(bool array, int item, std::uint32_t base, std::size_t at) {
        Frame frame;
        frame.array = array;
        frame.item = item;
        frame.base = base;
        frame.column = at;
        frame.serial = ++serial_;
        frames_.push_back(frame);
    }

    // Takes every value, whatever its type. The innermost frame tells what it is for: the line's
    // object, the record inside the wrapper, the next element of a table, or the item the last key
    // named.
    bool Value(Event event, const char* text, std::size_t length, std::size_t at) {
        if (frames_.empty()) {
            if (event != Event::Object) return Refuse(at, "a line holds a JSON object");
            Push(false, wrapped_ ? kWrapper : kRoot, 0, at);
            // Without a wrapper the only layout is known at once; with one, Key sets it.
            if (!wrapped_) layout_ = 0;
            return true;
        }
        Frame& frame = frames_.back();
        if (frame.item == kWrapper) {
            if (event != Event::Object) return Refuse(at, "a record is a JSON object");
            Push(false, kRoot, 0, at);
            return true;
        }
        RecordBuilder& builder = builders_[layout_];
        const Layout& layout = builder.layout();
        int index;
        std::uint32_t offset = frame.base;
        bool element = false;
        if (frame.array) {
            index = frame.item;
            const Item& table = layout.items[index];
            if (frame.elements >= table.occurs_max) {
                return Refuse(at, PathOf(index) + " has at most " + std::to_string(table.occurs_max) + " elements");
            }
            // The element's place is the table's offset plus size times index: with base 10 and
            // size 4, the third element lies at 18. The count goes up before null is looked at, so
            // in [1, null, 3] the 3 still lands in the third place.
            offset += static_cast<std::uint32_t>(table.size) * static_cast<std::uint32_t>(frame.elements++);
            element = true;
        } else {
            index = frame.pending;
            frame.pending = -1;
        }
        const Item& item = layout.items[index];
        // Nothing is assigned, be the item a field, a group or a whole table; what such an item
        // holds is left to Build.
        if (event == Event::Null) return true;
        if (event == Event::Bool) {
            return Refuse(at, PathOf(index) + ": " + std::string(text, length) + " is not a value of a COBOL item");
        }
        // An element is the same item as its table, so without `element` each one would be asked
        // for an array again.
        if (item.occurs() && !element) {
            if (event != Event::Array) return Refuse(at, PathOf(index) + " has OCCURS: it takes an array");
            Push(true, index, offset, at);
            return true;
        }
        if (item.kind == Kind::Group) {
            if (event != Event::Object) return Refuse(at, PathOf(index) + " is a group: it takes an object");
            Push(false, index, offset, at);
            return true;
        }
        if (event == Event::Object || event == Event::Array) {
            return Refuse(at, PathOf(index) + " is elementary: it takes " +
                                  (item.text() ? "a string" : "a number"));
        }
        // The text still lies in buffer_, which has to stay unchanged until Build has run.
        builder.Assign({index, event == Event::String ? ValueKind::String : ValueKind::Number, offset, text,
                        static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(at)});
        return true;
    }

    std::string PathOf(int index) const { return builders_[layout_].layout().items[index].path; }

    bool ParseLine(const char* line, std::size_t length) {
        ++line_;
        original_ = line;
        // In-situ parsing writes to its input and needs a '\0' at the end, so it works on a copy
        // and leaves `line` intact.
        buffer_.assign(line, line + length);
        buffer_.push_back('\0');
        frames_.clear();
        layout_ = -1;
        problem_.clear();
        for (RecordBuilder& builder : builders_) builder.Clear();
        rapidjson::InsituStringStream stream(buffer_.data());
        stream_ = &stream;
        const rapidjson::ParseResult result = reader_.Parse<kParseFlags>(stream, *this);
        // The stream is local to this call, so the pointer must not outlive it.
        stream_ = nullptr;
        // Looked at before the parse result: a refusal also ends the parse with an error, but one
        // that says only that it was stopped.
        if (!problem_.empty()) return Fail(Describe(problem_at_) + ": " + problem_);
        if (result.IsError()) {
            return Fail(Describe(result.Offset()) + ": " + rapidjson::GetParseError_En(result.Code()));
        }
        // Reached by {} when several layouts are chosen: it is valid JSON, yet no key picked one.
        if (layout_ < 0) return Fail(Describe(0) + ": the line names no record: {\"LAYOUT\": {...}}");
        std::string why;
        // Build can refuse the line too, and gets a callback to turn the offsets kept with the
        // values into line and column.
        if (!builders_[layout_].Build(record_, why, [&](std::uint32_t at) { return Describe(at); })) {
            return Fail(why);
        }
        consumer_.Take(record_.data(), record_.size());
        ++records_;
        return true;
    }

    const Book& book_;
    RecordConsumer& consumer_;
    bool wrapped_;
    std::vector<int> layouts_;
    std::vector<RecordBuilder> builders_;
    std::vector<LayoutKeys> keys_;
    std::vector<std::vector<std::uint64_t>> seen_;  // of each item, the serial of the object that gave it
    std::vector<char> carry_;   // a line cut by the end of a slice
    std::vector<char> buffer_;  // the line being parsed, in place
    const char* original_ = nullptr;  // the line as read, for columns
    std::vector<Frame> frames_;
    std::vector<unsigned char> record_;
    rapidjson::Reader reader_;
    rapidjson::InsituStringStream* stream_ = nullptr;
    std::uint64_t line_ = 0;
    std::uint64_t serial_ = 0;
    // -1 until the line's layout is known.
    int layout_ = -1;
    std::string problem_;
    std::size_t problem_at_ = 0;
};

}  // namespace

// The reader keeps references to `book` and `consumer`, so both must outlive it.
std::unique_ptr<TextToRecords> MakeJsonLinesReader(const Book& book, const RecordSelection& selection,
                                                   const TextTables& tables, FloatFormat floats,
                                                   RecordConsumer& consumer) {
    return std::make_unique<JsonLinesReader>(book, selection, tables, floats, consumer);
}

}  // namespace copybook
