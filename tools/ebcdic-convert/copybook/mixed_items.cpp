/*
 * Converts one item's text between the bytes of a mixed EBCDIC page and UTF-8, running the
 * converters of mixed_text.h over the whole item from a fresh state, so that no shift state
 * carries over to the next item. Mind the direction of their names: EncodeUtf8Mixed writes UTF-8
 * and DecodeUtf8Mixed reads it. Items of pairs hold no shift bytes, so decoding starts in
 * double-byte state, while encoding lets the converter write SO and SI and then strips them.
 * Refusals come back as text in the result.
 */
#include "copybook/mixed_items.h"

#include <algorithm>
#include <cstdio>

#include "code_pages/double_byte.h"
#include "code_pages/mixed_text.h"

namespace copybook {

namespace {

std::string AtByte(std::uint64_t offset) { return " at byte " + std::to_string(offset + 1) + " of the item"; }

// In an item of pairs every two bytes are one: a fault is the pair's.
std::string PairFault(const CodePage& page, const unsigned char* bytes, std::size_t at) {
    // "0x", four hex digits and the terminating NUL take 7 of the 8 bytes. Both `at` and `at + 1`
    // are read, so `at` must be the first byte of a whole pair.
    char pair[8];
    std::snprintf(pair, sizeof pair, "0x%02X%02X", bytes[at], bytes[at + 1]);
    return std::string("pair ") + pair + " has no character in code page " + page.name + AtByte(at);
}

// Why text whose EBCDIC has single bytes does not go into an item of
// pairs: its first character that the page writes as a single byte.
std::string SingleByteRefusal(const CodePage& page, const unsigned char* text, std::size_t size) {
    // Runs only after a refusal, to find a character the message can name.
    for (std::size_t i = 0; i < size;) {
        const Utf8Character character = ReadUtf8(text + i, size - i);
        if (character.valid && PageCode(page, character.value, false) < 0x100) {
            return CharacterName(character.value) + " has no double-byte pair in code page " + page.name;
        }
        i += character.taken;
    }
    // Reached when no character was found to blame, so the message speaks of the text as a whole.
    return std::string("the text has single-byte characters in code page ") + page.name;
}

}  // namespace

std::size_t MostItemUtf8(std::size_t size) { return MostUtf8ForMixed(size); }

ItemDecoding DecodeItemText(const TextTables& tables, ItemText form, const unsigned char* bytes, std::size_t size,
                            bool trim, unsigned char* out) {
    const CodePage& page = *tables.page;
    ItemDecoding result;
    MixedReading state;
    // Pairs are trimmed before conversion, two bytes at a time, so a last pair such as 0x42 0x40,
    // which merely ends in a space byte, stays whole.
    if (form == ItemText::Pairs) {
        while (trim && size >= 2 && bytes[size - 1] == kPairSpaceByte && bytes[size - 2] == kPairSpaceByte) size -= 2;
        // SI would end the pairs; here it is no pair, as SO is none.
        for (std::size_t i = 0; i < size; i += 2) {
            if (bytes[i] == kShiftIn) {
                result.invalid = PairFault(page, bytes, i);
                return result;
            }
        }
        // Starts as if an SO had just been read. No SI follows, so the end call made for mixed
        // text is left out here.
        state.double_byte = true;
        const MixedEncoded encoded = EncodeUtf8Mixed(page, tables.forms, state, bytes, size, out, false);
        if (encoded.refused) {
            // Clearing the lowest bit moves the fault back to the start of its pair: a fault at
            // offset 5 becomes 4 and is reported as byte 5.
            result.invalid = PairFault(page, bytes, static_cast<std::size_t>(encoded.fault & ~std::uint64_t{1}));
            return result;
        }
        result.written = encoded.written;
        return result;
    }
    const MixedEncoded encoded = EncodeUtf8Mixed(page, tables.forms, state, bytes, size, out, false);
    if (encoded.refused) {
        result.invalid = encoded.what + AtByte(encoded.fault);
        return result;
    }
    const MixedEncoded end = EndEncodeUtf8Mixed(page, state, out + encoded.written, false);
    if (end.refused) {
        result.invalid = end.what;
        return result;
    }
    // Mixed text is trimmed as UTF-8, where a 0x20 byte can only be a space; in the item's own
    // bytes 0x40 might be half of a pair.
    std::size_t written = encoded.written + end.written;
    while (trim && written > 0 && out[written - 1] == ' ') --written;
    result.written = written;
    return result;
}

ItemEncoding EncodeItemText(const TextTables& tables, ItemText form, const char* text, std::size_t size,
                            unsigned char* out, std::size_t room, std::vector<unsigned char>& scratch) {
    const CodePage& page = *tables.page;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    ItemEncoding result;
    // The buffer only grows, so one vector can serve many items. It may be longer than this text
    // needs: go by `length`, not by its size.
    if (scratch.size() < MostMixedBytes(size)) scratch.resize(MostMixedBytes(size));
    MixedWriting state;
    const Decoded decoded = DecodeUtf8Mixed(page, tables.forms, state, in, size, scratch.data(), false, false);
    if (decoded.refused) {
        result.refused = decoded.refusal.what;
        return result;
    }
    // The end call closes a run of pairs still open, so it must come before the check below, which
    // expects SI as the last byte.
    std::size_t length = decoded.written + EndUtf8Mixed(page, tables.forms, state, scratch.data() + decoded.written);
    const unsigned char* bytes = scratch.data();
    if (form == ItemText::Pairs && length > 0) {
        // Pairs alone are SO, the pairs and SI: a single byte would stand
        // after an SI before the last.
        if (bytes[0] != kShiftOut || std::find(bytes, bytes + length, kShiftIn) != bytes + length - 1) {
            result.refused = SingleByteRefusal(page, in, size);
            return result;
        }
        // Skips SO and drops both shift bytes from the count: two pairs take 6 bytes in scratch
        // and 4 in the item.
        ++bytes;
        length -= 2;
    }
    result.used = length;
    // `used` is set even when the text does not fit, so the caller can compare it with `room`.
    // When it does fit, bytes of the item past `length` are left as they were, and padding is up
    // to the caller.
    if (length <= room) std::copy(bytes, bytes + length, out);
    return result;
}

}  // namespace copybook
