#include "code_pages/mixed_text.h"

#include <algorithm>
#include <cstdio>

#include "code_pages/double_byte.h"

namespace {

constexpr unsigned char kSingleSubstitute = 0x3F;  // EBCDIC SUB
constexpr char32_t kSingleReplacement = 0x1A;      // what ICU writes for one byte without a character
constexpr unsigned char kCarriageReturn = 0x0D;

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// --- UTF-8 to mixed EBCDIC ---

// Writes one code: a form byte (below 0x100) as its EBCDIC byte, after SI
// in double-byte state; or a pair, after SO in single-byte state.
inline std::size_t PutCode(const ByteTables& tables, MixedWriting& state, std::uint16_t code, unsigned char* out) {
    std::size_t o = 0;
    if (code < 0x100) {
        if (state.double_byte) {
            out[o++] = kShiftIn;
            state.double_byte = false;
        }
        out[o++] = tables.to_ebcdic[code];
        return o;
    }
    if (!state.double_byte) {
        out[o++] = kShiftOut;
        state.double_byte = true;
    }
    out[o++] = static_cast<unsigned char>(code >> 8);
    out[o++] = static_cast<unsigned char>(code);
    return o;
}

// The pair of the sequence `first`, `second`, or kNoCode.
std::uint16_t SequencePair(const DoubleBytePage& pairs, char32_t first, char32_t second) {
    const Sequence* end = pairs.sequences + pairs.sequence_count;
    for (const Sequence* at = std::lower_bound(pairs.sequences, end, first,
                                               [](const Sequence& s, char32_t c) { return s.first < c; });
         at != end && at->first == first; ++at) {
        if (at->second == second) return at->pair;
    }
    return kNoCode;
}

// Whether `character` may begin a sequence: a range first, as they are few.
bool BeginsSequence(const DoubleBytePage& pairs, char32_t character) {
    if (pairs.sequence_count == 0 || character < pairs.sequences[0].first ||
        character > pairs.sequences[pairs.sequence_count - 1].first) {
        return false;
    }
    const Sequence* end = pairs.sequences + pairs.sequence_count;
    const Sequence* at = std::lower_bound(pairs.sequences, end, character,
                                          [](const Sequence& s, char32_t c) { return s.first < c; });
    return at != end && at->first == character;
}

// ICU's substitute for a character the page lacks: the single SUB for some
// (most pages: those up to U+00FF), the double-byte one for the rest.
std::uint16_t SubstituteCode(const CodePage& page, char32_t character) {
    const DoubleBytePage& pairs = *page.double_byte;
    for (std::size_t k = 0; k < pairs.single_substitute_count; ++k) {
        const CharacterRange& range = pairs.single_substitutes[k];
        if (character >= range.first && character <= range.last) return kSingleSubstitute;
    }
    return pairs.pair_substitute;
}

// Writes the single SUB as it stands (0x3F is no form byte), or the pair.
std::size_t PutSubstitute(const ByteTables& tables, MixedWriting& state, std::uint16_t code, unsigned char* out) {
    if (code >= 0x100) return PutCode(tables, state, code, out);
    std::size_t o = 0;
    if (state.double_byte) {
        out[o++] = kShiftIn;
        state.double_byte = false;
    }
    out[o++] = static_cast<unsigned char>(code);
    return o;
}

// --- Mixed EBCDIC to UTF-8 ---

// A fault in the text: refused, or written as `replacement`.
struct FaultSink {
    MixedEncoded& result;
    const MixedReading& state;
    bool substituting;

    // False when refused: the caller stops at byte `at` of the buffer,
    // where the fault starts `back` bytes before (a lead from the buffer
    // before).
    bool Fault(std::size_t at, std::uint64_t back, std::string what, char32_t replacement, unsigned char* out,
               std::size_t& o) {
        if (!substituting) {
            result.refused = true;
            result.read = at;
            result.written = o;
            result.fault = state.offset + at - back;
            result.what = std::move(what);
            return false;
        }
        o += WriteUtf8(replacement, out + o);
        ++result.substituted;
        return true;
    }
};

bool EndsLine(const ByteTables& tables, unsigned char byte) {
    return byte == tables.to_ebcdic[0x0A] || byte == kCarriageReturn;
}

// "byte 0x45 before shift-in (0x0F) is half a pair".
std::string HalfPair(const ByteTables& tables, unsigned char lead, unsigned char next) {
    const std::string before = next == kShiftIn    ? "shift-in (0x0F)"
                               : next == kShiftOut ? "shift-out (0x0E)"
                                                   : EndsLine(tables, next) ? "the line end" : Hex(next, 2);
    return "byte " + Hex(lead, 2) + " before " + before + " is half a pair";
}

// Writes the character(s) of a pair's table entry.
inline std::size_t PutPairCharacters(const DoubleBytePage& pairs, std::uint16_t entry, unsigned char* out) {
    if (entry < kExtra || entry > kLastExtra) return WriteUtf8(entry, out);
    const char32_t(&extra)[2] = pairs.extras[entry - kExtra];
    std::size_t o = WriteUtf8(extra[0], out);
    if (extra[1] != 0) o += WriteUtf8(extra[1], out + o);
    return o;
}

std::uint16_t PairEntry(const DoubleBytePage& pairs, unsigned char lead, unsigned char trail) {
    return lead >= kFirstLead && lead <= kLastLead ? pairs.pairs[lead - kFirstLead][trail]
                                                   : static_cast<std::uint16_t>(kNoCharacter);
}

// Decodes from in[i] on, while the characters are well-formed, of one to
// three bytes, in the page and no first of a sequence: most text, in a
// loop of its own, with what it reads of the page and the state held
// apart from them (the writes to `out` could alias them). Returns where it
// stopped; moves o past what it wrote.
std::size_t DecodeRun(const CodePage& page, const ByteTables& tables, MixedWriting& state, const unsigned char* in,
                      std::size_t size, std::size_t i, unsigned char* out, std::size_t& o) {
    const UnicodeLookup lookup = page.codes;
    const TranslationTable& to_ebcdic = tables.to_ebcdic;
    const DoubleBytePage& pairs = *page.double_byte;
    const bool sequences = pairs.sequence_count > 0;
    const char32_t first_sequence = sequences ? pairs.sequences[0].first : 0;
    const char32_t last_sequence = sequences ? pairs.sequences[pairs.sequence_count - 1].first : 0;
    bool double_byte = state.double_byte;
    std::size_t at = o;
    while (i < size) {
        const unsigned char lead = in[i];
        char32_t character;
        std::size_t taken;
        if (lead < 0x80) {
            character = lead;
            taken = 1;
        } else if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && size - i >= 3 && (in[i + 1] & 0xC0) == 0x80 &&
                   (in[i + 2] & 0xC0) == 0x80) {
            // Past E0 and but for ED (the surrogates), any continuation bytes.
            character = static_cast<char32_t>((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
            taken = 3;
        } else if (lead >= 0xC2 && lead <= 0xDF && size - i >= 2 && (in[i + 1] & 0xC0) == 0x80) {
            character = static_cast<char32_t>((lead & 0x1F) << 6 | (in[i + 1] & 0x3F));
            taken = 2;
        } else {
            break;
        }
        if (sequences && character >= first_sequence && character <= last_sequence) break;
        const std::size_t high = character >> 8;
        const std::uint16_t code =
            high < lookup.size ? lookup.blocks[lookup.index[high]][character & 0xFF] : kNoCode;
        if (code == kNoCode) break;
        if (code >= 0x100) {
            if (!double_byte) {
                out[at++] = kShiftOut;
                double_byte = true;
            }
            out[at] = static_cast<unsigned char>(code >> 8);
            out[at + 1] = static_cast<unsigned char>(code);
            at += 2;
        } else {
            if (double_byte) {
                out[at++] = kShiftIn;
                double_byte = false;
            }
            out[at++] = to_ebcdic[code];
        }
        i += taken;
    }
    state.double_byte = double_byte;
    o = at;
    return i;
}

// Encodes the pairs from in[i] on while both bytes are there and stand for
// one character of the BMP (no extra): most double-byte text, in a loop of
// its own.
// Returns where it stopped; moves o past what it wrote.
std::size_t EncodePairRun(const DoubleBytePage& pairs, const unsigned char* in, std::size_t size, std::size_t i,
                          unsigned char* out, std::size_t& o) {
    const std::uint16_t(*const table)[256] = pairs.pairs;
    std::size_t at = o;
    while (size - i >= 2) {
        const unsigned char lead = in[i];
        if (lead < kFirstLead || lead > kLastLead) break;
        // SO, SI, LF and CR, as any byte below 0x41, have none as a trail.
        const std::uint16_t entry = table[lead - kFirstLead][in[i + 1]];
        if (entry == kNoCharacter || static_cast<std::uint16_t>(entry - kExtra) <= kLastExtra - kExtra) break;
        if (entry >= 0x800) {
            out[at] = static_cast<unsigned char>(0xE0 | entry >> 12);
            out[at + 1] = static_cast<unsigned char>(0x80 | (entry >> 6 & 0x3F));
            out[at + 2] = static_cast<unsigned char>(0x80 | (entry & 0x3F));
            at += 3;
        } else {
            at += WriteUtf8(entry, out + at);
        }
        i += 2;
    }
    o = at;
    return i;
}

}  // namespace

Decoded DecodeUtf8Mixed(const CodePage& page, const ByteTables& tables, MixedWriting& state,
                        const unsigned char* in, std::size_t size, unsigned char* out, bool substituting,
                        bool fallback) {
    const DoubleBytePage& pairs = *page.double_byte;
    Decoded result;
    std::size_t i = 0;
    std::size_t o = 0;
    if (state.holding && size > 0) {
        const Utf8Character next = ReadUtf8(in, size);
        const std::uint16_t pair = next.valid ? SequencePair(pairs, state.held, next.value) : kNoCode;
        state.holding = false;
        if (pair != kNoCode) {
            o += PutCode(tables, state, pair, out);
            i = next.taken;
        } else {
            o += PutCode(tables, state, PageCode(page, state.held, fallback), out);
        }
    }
    while (i < size) {
        i = DecodeRun(page, tables, state, in, size, i, out, o);
        if (i == size) break;
        // Anything else, a character at a time.
        Utf8Character character = ReadUtf8(in + i, size - i);
        std::uint16_t code = kNoCode;
        if (character.valid) {
            if (BeginsSequence(pairs, character.value)) {
                if (i + character.taken == size) {
                    state.held = character.value;
                    state.holding = true;
                    i = size;
                    break;
                }
                const Utf8Character next = ReadUtf8(in + i + character.taken, size - i - character.taken);
                if (next.valid) code = SequencePair(pairs, character.value, next.value);
                if (code != kNoCode) character.taken += next.taken;
            }
            if (code == kNoCode) code = PageCode(page, character.value, fallback);
        }
        if (code != kNoCode) {
            o += PutCode(tables, state, code, out + o);
        } else if (character.valid && IsDefaultIgnorable(character.value)) {
            // Dropped, as ICU does.
        } else if (substituting) {
            // Ill-formed UTF-8 is U+FFFD, as ICU's UTF-8 converter reads it.
            o += PutSubstitute(tables, state,
                               SubstituteCode(page, character.valid ? character.value : kReplacementCharacter),
                               out + o);
            ++result.substituted;
        } else {
            result.refused = true;
            result.refusal = RefusalOf(page, character, in, i, size);
            break;
        }
        i += character.taken;
    }
    result.read = i;
    result.written = o;
    return result;
}

std::size_t EndUtf8Mixed(const CodePage& page, const ByteTables& tables, MixedWriting& state, unsigned char* out) {
    std::size_t o = 0;
    if (state.holding) {
        o += PutCode(tables, state, PageCode(page, state.held, false), out);
        state.holding = false;
    }
    if (state.double_byte) {
        out[o++] = kShiftIn;
        state.double_byte = false;
    }
    return o;
}

MixedEncoded EncodeUtf8Mixed(const CodePage& page, const ByteTables& tables, MixedReading& state,
                             const unsigned char* in, std::size_t size, unsigned char* out, bool substituting) {
    const DoubleBytePage& pairs = *page.double_byte;
    MixedEncoded result;
    FaultSink faults{result, state, substituting};
    const std::string in_page = std::string(" has no character in code page ") + page.name;
    std::size_t i = 0;
    std::size_t o = 0;
    // A lead from the buffer before, and its trail here.
    if (state.lead >= 0 && size > 0) {
        const auto lead = static_cast<unsigned char>(state.lead);
        const unsigned char trail = in[0];
        state.lead = -1;
        if (trail == kShiftIn || trail == kShiftOut || EndsLine(tables, trail)) {
            if (!faults.Fault(0, 1, HalfPair(tables, lead, trail), kSingleReplacement, out, o)) {
                return result;
            }
        } else {
            const std::uint16_t entry = PairEntry(pairs, lead, trail);
            if (entry != kNoCharacter) {
                o += PutPairCharacters(pairs, entry, out + o);
            } else if (!faults.Fault(0, 1, "pair " + Hex(lead << 8 | trail, 4) + in_page, kReplacementCharacter, out,
                                     o)) {
                return result;
            }
            i = 1;
        }
    }
    while (i < size) {
        if (!state.double_byte) {
            // Single bytes up to SO.
            while (i < size) {
                const unsigned char byte = in[i];
                if (byte == kShiftOut) break;
                const char32_t character = page.characters[tables.from_ebcdic[byte]];
                if (character != kNoCharacter) {
                    o += WriteUtf8(character, out + o);
                } else if (!faults.Fault(i, 0,
                                         byte == kShiftIn ? "shift-in (0x0F) without shift-out"
                                                          : "EBCDIC " + Hex(byte, 2) + in_page,
                                         kSingleReplacement, out, o)) {
                    return result;
                }
                ++i;
            }
            if (i == size) break;
            state.double_byte = true;
            ++i;
        }
        // Pairs up to SI.
        while (i < size) {
            i = EncodePairRun(pairs, in, size, i, out, o);
            if (i == size) break;
            const unsigned char lead = in[i];
            if (lead == kShiftIn) {
                state.double_byte = false;
                ++i;
                break;
            }
            if (lead == kShiftOut) {
                if (!faults.Fault(i, 0, "shift-out (0x0E) inside shift-out", kSingleReplacement, out, o)) {
                    return result;
                }
                ++i;
                continue;
            }
            if (EndsLine(tables, lead)) {
                if (!faults.Fault(i, 0, "shift-out (0x0E) not closed by shift-in (0x0F) before the line end",
                                  kSingleReplacement, out, o)) {
                    return result;
                }
                state.double_byte = false;
                break;
            }
            if (i + 1 == size) {
                state.lead = lead;
                ++i;
                break;
            }
            const unsigned char trail = in[i + 1];
            if (trail == kShiftIn || trail == kShiftOut || EndsLine(tables, trail)) {
                if (!faults.Fault(i, 0, HalfPair(tables, lead, trail), kSingleReplacement, out, o)) {
                    return result;
                }
                ++i;
                continue;
            }
            const std::uint16_t entry = PairEntry(pairs, lead, trail);
            if (entry != kNoCharacter) {
                o += PutPairCharacters(pairs, entry, out + o);
            } else if (!faults.Fault(i, 0, "pair " + Hex(lead << 8 | trail, 4) + in_page, kReplacementCharacter,
                                     out, o)) {
                return result;
            }
            i += 2;
        }
    }
    state.offset += size;
    result.read = size;
    result.written = o;
    return result;
}

MixedEncoded EndEncodeUtf8Mixed(const CodePage&, MixedReading& state, unsigned char* out, bool substituting) {
    MixedEncoded result;
    FaultSink faults{result, state, substituting};
    std::size_t o = 0;
    if (state.lead >= 0) {
        const std::string what = "byte " + Hex(static_cast<unsigned>(state.lead), 2) + " at the end of the text is half a pair";
        state.lead = -1;
        if (!faults.Fault(0, 1, what, kSingleReplacement, out, o)) return result;
    }
    if (state.double_byte) {
        state.double_byte = false;
        if (!faults.Fault(0, 0, "shift-out (0x0E) not closed by shift-in (0x0F) at the end of the text", kSingleReplacement,
                          out, o)) {
            return result;
        }
    }
    result.written = o;
    return result;
}
