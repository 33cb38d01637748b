#!/usr/bin/env python3
"""Writes the code-page tables from ICU's converter data.

Asks ICU's uconv (Debian: icu-devtools) what each page makes of its EBCDIC
bytes (and of its double-byte pairs) and of every code point back, and
writes:

- code_page_tables.cpp: each page's single bytes as two constexpr 256-entry
  tables between EBCDIC and the page's 8-bit form, the character of each
  form byte, and the lookup from code points to form bytes (or to pairs);
- double_byte_NNN.cpp for each mixed single- and double-byte page: its
  pairs, the lookup from code points, and what ICU substitutes.

The 8-bit form of a page whose characters all lie in Latin-1 is Latin-1,
where the euro pages' U+20AC takes the place of U+00A4, which they lack;
other pages keep ASCII at its own bytes where they have it, their other
characters at bytes of their own. To Unicode a table holds what ICU's
toUnicode gives, its fallbacks included; from Unicode what ICU's
fromUnicode gives without fallbacks, and apart from it the fallbacks that
--fallback adds.

usage: generate_tables.py [FOLDER]   (default: the folder of this script)
"""
import pathlib
import subprocess
import sys

EURO = 0x20AC
EURO_SLOT = 0xA4
SO, SI, LF = 0x0E, 0x0F, 0x25
NONE = 0xFFFF           # no character, no code
EXTRA = 0xD800          # to Unicode: EXTRA + k is the k-th entry of the extras
SINGLE_SUBSTITUTE = 0x3F

# Page number, ICU converter, language or region.
SINGLE_BYTE = [
    (37, "ibm-37_P100-1995", "USA, Canada, Netherlands, Portugal, Brazil, Australia"),
    (273, "ibm-273_P100-1995", "Germany, Austria"),
    (277, "ibm-277_P100-1995", "Denmark, Norway"),
    (278, "ibm-278_P100-1995", "Finland, Sweden"),
    (280, "ibm-280_P100-1995", "Italy"),
    (284, "ibm-284_P100-1995", "Spain, Latin America"),
    (285, "ibm-285_P100-1995", "United Kingdom, Ireland"),
    (297, "ibm-297_P100-1995", "France"),
    (500, "ibm-500_P100-1995", "International: Belgium, Switzerland"),
    (871, "ibm-871_P100-1995", "Iceland"),
    (1047, "ibm-1047_P100-1995", "Latin-1 for open systems: z/OS UNIX"),
    (1140, "ibm-1140_P100-1997", "037 with the euro sign"),
    (1141, "ibm-1141_P100-1997", "273 with the euro sign"),
    (1142, "ibm-1142_P100-1997", "277 with the euro sign"),
    (1143, "ibm-1143_P100-1997", "278 with the euro sign"),
    (1144, "ibm-1144_P100-1997", "280 with the euro sign"),
    (1145, "ibm-1145_P100-1997", "284 with the euro sign"),
    (1146, "ibm-1146_P100-1997", "285 with the euro sign"),
    (1147, "ibm-1147_P100-1997", "297 with the euro sign"),
    (1148, "ibm-1148_P100-1997", "500 with the euro sign"),
    (1149, "ibm-1149_P100-1997", "871 with the euro sign"),
    (420, "ibm-420_X120-1999", "Arabic"),
    (424, "ibm-424_P100-1995", "Hebrew"),
    (838, "ibm-838_P100-1995", "Thai"),
    (870, "ibm-870_P100-1995", "Latin-2: Central and Eastern Europe"),
    (875, "ibm-875_P100-1995", "Greek"),
    (918, "ibm-918_P100-1995", "Urdu"),
    (1025, "ibm-1025_P100-1995", "Cyrillic: Russia, Belarus, Bulgaria, Macedonia, Serbia"),
    (1026, "ibm-1026_P100-1995", "Turkish"),
    (1097, "ibm-1097_P100-1995", "Farsi"),
    (1112, "ibm-1112_P100-1995", "Baltic: Latvia, Lithuania"),
    (1122, "ibm-1122_P100-1999", "Estonian"),
    (1123, "ibm-1123_P100-1995", "Ukrainian"),
    (1130, "ibm-1130_P100-1997", "Vietnamese"),
    (1132, "ibm-1132_P100-1998", "Lao"),
    (1137, "ibm-1137_P100-1999", "Devanagari: Hindi"),
    (1153, "ibm-1153_P100-1999", "870 with the euro sign"),
    (1154, "ibm-1154_P100-1999", "1025 with the euro sign"),
    (1155, "ibm-1155_P100-1999", "1026 with the euro sign"),
    (1156, "ibm-1156_P100-1999", "1112 with the euro sign"),
    (1157, "ibm-1157_P100-1999", "1122 with the euro sign"),
    (1158, "ibm-1158_P100-1999", "1123 with the euro sign"),
    (1160, "ibm-1160_P100-1999", "838 with the euro sign"),
    (1164, "ibm-1164_P100-1999", "1130 with the euro sign"),
    (4971, "ibm-4971_P100-1999", "875 with the euro sign"),
    (12712, "ibm-12712_P100-1998", "424 with the euro sign"),
    (16804, "ibm-16804_X110-1999", "420 with the euro sign"),
]
MIXED = [
    (930, "ibm-930_P120-1999", "Japanese: katakana, kanji (SO/SI)"),
    (939, "ibm-939_P120-1999", "Japanese: Latin, kanji (SO/SI)"),
    (1390, "ibm-1390_P110-2003", "930 with the euro sign and more kanji (SO/SI)"),
    (1399, "ibm-1399_P110-2003", "939 with the euro sign and more kanji (SO/SI)"),
    (933, "ibm-933_P110-1995", "Korean (SO/SI)"),
    (1364, "ibm-1364_P110-2007", "933 with the euro sign and all of Hangul (SO/SI)"),
    (935, "ibm-935_P110-1999", "Simplified Chinese (SO/SI)"),
    (1388, "ibm-1388_P103-2001", "935 with the euro sign and GBK (SO/SI)"),
    (937, "ibm-937_P110-1999", "Traditional Chinese (SO/SI)"),
    (1371, "ibm-1371_P100-1999", "937 with the euro sign (SO/SI)"),
]

# Every code point uconv can be asked about: all but the surrogates, and
# but LF, which separates them.
CODE_POINTS = [c for c in range(0x110000) if not 0xD800 <= c <= 0xDFFF and c != 0x0A]


def uconv(source, target, data, callback, *options):
    return subprocess.run(["uconv", "-f", source, "-t", target, "--callback", callback, *options],
                          input=data, capture_output=True, check=True).stdout


def fail(converter, what):
    sys.exit(f"{converter}: {what}")


def utf32(data):
    return [int.from_bytes(data[i:i + 4], "big") for i in range(0, len(data), 4)]


def to_unicode(converter, units):
    """What ICU makes of each EBCDIC unit, each given with the bytes around
    it and followed by LF: a tuple of code points, empty where it has none."""
    decoded = utf32(uconv(converter, "UTF-32BE", b"".join(unit + bytes([LF]) for unit in units), "skip"))
    results, current = [], []
    for character in decoded:
        if character == 0x0A:
            results.append(tuple(current))
            current = []
        else:
            current.append(character)
    if len(results) != len(units) or current:
        fail(converter, "LF does not separate what the units decode to")
    return results


def from_unicode(converter, fallback, callback="skip"):
    """ICU's bytes for each of CODE_POINTS, each followed by LF, in SBCS
    state after it: b"" where it has none."""
    data = b"".join(c.to_bytes(4, "big") + b"\0\0\0\n" for c in CODE_POINTS)
    encoded = uconv("UTF-32BE", converter, data, callback, "--fallback" if fallback else "--no-fallback")
    pieces = encoded.split(bytes([LF]))
    if len(pieces) != len(CODE_POINTS) + 1 or pieces[-1]:
        fail(converter, "LF does not separate what the code points encode to")
    return pieces[:-1]


def code_of(converter, piece):
    """The code of one character's bytes: a single byte, or a pair."""
    if len(piece) == 1:
        return piece[0]
    if len(piece) == 4 and piece[0] == SO and piece[3] == SI:
        return piece[1] << 8 | piece[2]
    fail(converter, f"bytes {piece.hex()} are neither one byte nor a pair in SO ... SI")


def mappings(converter):
    """From Unicode: code point to code, without fallbacks and with them."""
    plain = {c: code_of(converter, p) for c, p in zip(CODE_POINTS, from_unicode(converter, False)) if p}
    with_fallback = {c: code_of(converter, p) for c, p in zip(CODE_POINTS, from_unicode(converter, True)) if p}
    plain[0x0A] = with_fallback[0x0A] = LF
    for c, code in plain.items():
        if with_fallback.get(c) != code:
            fail(converter, f"U+{c:04X} converts otherwise with fallbacks")
    return plain, {c: code for c, code in with_fallback.items() if c not in plain}


def single_bytes(converter, mixed):
    """The character of each single byte; None where it has none. In a
    mixed page SO and SI switch the state and stand for none."""
    units = [bytes([b]) for b in range(256) if b != LF and not (mixed and b in (SO, SI))]
    results = iter(to_unicode(converter, units))
    characters = []
    for b in range(256):
        if b == LF:
            characters.append(0x0A)
        elif mixed and b in (SO, SI):
            characters.append(None)
        else:
            result = next(results)
            if len(result) > 1:
                fail(converter, f"byte {b:02X} stands for more than one character")
            characters.append(result[0] if result else None)
    return characters


def latin1_form(characters):
    """The form of a page whose characters all lie in Latin-1, the euro in
    place of U+00A4: each byte's character; or None."""
    if None in characters or len(set(characters)) != 256:
        return None
    euro = EURO in characters
    form = []
    for character in characters:
        if character == EURO:
            form.append(EURO_SLOT)
        elif character <= 0xFF and not (euro and character == EURO_SLOT):
            form.append(character)
        else:
            return None
    return form


def own_form(characters, plain):
    """The form byte of each EBCDIC byte: ASCII at its own byte where the
    byte that ICU converts it to stands for it, the rest in order."""
    form = [None] * 256
    taken = set()
    for b, character in enumerate(characters):
        if character is not None and character < 0x80 and plain.get(character) == b:
            form[b] = character
            taken.add(character)
    free = iter(f for f in list(range(0x80, 0x100)) + list(range(0x80)) if f not in taken)
    for b in range(256):
        if form[b] is None:
            form[b] = next(free)
    return form


def hex_rows(values, width, per_row=16):
    rows = []
    for i in range(0, len(values), per_row):
        rows.append("    " + ", ".join(f"0x{v:0{width}X}" for v in values[i:i + per_row]) + ",")
    return "\n".join(rows)


def lookup_source(name, codes):
    """A two-level lookup from code points to codes: an index of blocks of
    256 code points, block 0 mapping none."""
    top = max(codes) >> 8
    blocks = [[NONE] * 256]
    index = []
    for high in range(top + 1):
        block = [codes.get(high << 8 | low, NONE) for low in range(256)]
        if block == blocks[0]:
            index.append(0)
        else:
            index.append(len(blocks))
            blocks.append(block)
    flat = [v for block in blocks for v in block]
    return (f"constexpr std::uint16_t {name}Index[{len(index)}] = {{\n{hex_rows(index, 2)}\n}};\n"
            f"constexpr std::uint16_t {name}Blocks[{len(blocks)}][256] = {{\n{hex_rows(flat, 4)}\n}};\n",
            f"{{{name}Index, {len(index)}, {name}Blocks}}")


def fallbacks_source(name, fallbacks):
    if not fallbacks:
        return "", "{nullptr, 0}"
    entries = "\n".join(f"    {{0x{c:04X}, 0x{code:04X}}}," for c, code in sorted(fallbacks.items()))
    return (f"constexpr Fallback {name}Fallbacks[{len(fallbacks)}] = {{\n{entries}\n}};\n",
            f"{{{name}Fallbacks, {len(fallbacks)}}}")


def grid(name, table):
    return f"constexpr TranslationTable {name} = {{\n{hex_rows(table, 2)}\n}};\n"


def single_byte_page(number, converter, region, mixed, plain, fallbacks):
    """The single bytes of a page: their form, the character of each form
    byte, and the code of each code point (form bytes; pairs stay pairs)."""
    characters = single_bytes(converter, mixed)
    form = latin1_form(characters) if not mixed else None
    latin1 = form is not None
    if latin1 and any(plain.get(c) != b for b, c in enumerate(characters)):
        fail(converter, "its characters do not all come back as their bytes")
    if not latin1:
        form = own_form(characters, plain)
    to_ebcdic = [0] * 256
    for b, f in enumerate(form):
        to_ebcdic[f] = b
    form_characters = [NONE] * 256
    for b, character in enumerate(characters):
        if character is not None:
            form_characters[form[b]] = character
    # Single bytes become form bytes; pairs keep their code.
    def coded(code):
        return form[code] if code < 0x100 else code
    codes = {c: coded(code) for c, code in plain.items()}
    extra = {c: coded(code) for c, code in fallbacks.items()}
    all_ascii = all(codes.get(a) == a for a in range(0x80))
    return {
        "number": number, "converter": converter, "region": region, "mixed": mixed,
        "latin1": latin1, "euro": latin1 and EURO in characters, "all_ascii": all_ascii,
        "form": form, "to_ebcdic": to_ebcdic, "form_characters": form_characters,
        "codes": codes, "fallbacks": extra, "characters": characters,
    }


def pairs_of(converter):
    """The character(s) of every pair, by lead and trail; checks that only
    pairs of 41 to FE, and 4040, stand for any, so that no control byte (LF,
    CR, NL, SO, SI) is ever part of a pair."""
    bytes_ = range(0x40, 0x100)
    units = [bytes([SO, lead, trail, SI]) for lead in bytes_ for trail in bytes_]
    pairs = {}
    for (lead, trail), result in zip(((l, t) for l in bytes_ for t in bytes_), to_unicode(converter, units)):
        if not result:
            continue
        if not ((0x41 <= lead <= 0xFE and 0x41 <= trail <= 0xFE) or (lead, trail) == (0x40, 0x40)):
            fail(converter, f"pair {lead:02X}{trail:02X} stands for a character outside 41-FE and 4040")
        if len(result) > 2:
            fail(converter, f"pair {lead:02X}{trail:02X} stands for more than two characters")
        pairs[lead << 8 | trail] = result
    # A control byte, each alone (LF cannot separate them), as lead and as
    # trail: ICU finds no character in either.
    for control in range(0x40):
        if control in (SO, SI):
            continue
        for unit in (bytes([SO, control, 0x41, SI]), bytes([SO, 0x41, control, SI])):
            if uconv(converter, "UTF-32BE", unit, "skip"):
                fail(converter, f"{unit[1:3].hex()} stands for a character")
    return pairs


def substitutes(converter, plain):
    """The code points, among those the page lacks, that ICU substitutes
    with the single-byte SUB rather than the double-byte one, as ranges
    (which may span characters the page has, which never ask); and the
    double-byte substitute."""
    pieces = from_unicode(converter, False, "substitute")
    ranges = []
    pair = None
    in_range = False
    for c, piece in zip(CODE_POINTS, pieces):
        if c in plain or not piece:
            continue
        code = code_of(converter, piece)
        if code == SINGLE_SUBSTITUTE:
            if in_range:
                ranges[-1][1] = c
            else:
                ranges.append([c, c])
            in_range = True
            continue
        in_range = False
        if pair is None:
            pair = code
        elif code != pair:
            fail(converter, f"U+{c:04X} is substituted by {code:04X}, not {pair:04X}")
    return ranges, pair


def double_byte_source(page, plain, fallbacks):
    number, converter = page["number"], page["converter"]
    pairs = pairs_of(converter)
    extras = []
    entries = [NONE] * (191 * 256)
    sequences = []
    for code, result in sorted(pairs.items()):
        lead, trail = code >> 8, code & 0xFF
        if len(result) == 1 and result[0] <= 0xFFFF and not 0xD800 <= result[0] <= 0xDFFF and result[0] != NONE:
            value = result[0]
        else:
            value = EXTRA + len(extras)
            extras.append(result)
            if len(result) == 2:
                sequences.append((result, code))
        entries[(lead - 0x40) * 256 + trail] = value
    if len(extras) > 0x800:
        fail(converter, "too many characters outside the BMP or of two code points")
    # A pair standing for two code points is what ICU converts the two to.
    if sequences:
        data = b"".join(a.to_bytes(4, "big") + b.to_bytes(4, "big") + b"\0\0\0\n" for (a, b), _ in sequences)
        back = uconv("UTF-32BE", converter, data, "stop", "--no-fallback").split(bytes([LF]))[:-1]
        for ((a, b), code), piece in zip(sequences, back):
            if code_of(converter, piece) != code:
                fail(converter, f"U+{a:04X} U+{b:04X} does not convert back to {code:04X}")
            # A writer holds the first back and writes it alone if no second follows.
            if a not in plain:
                fail(converter, f"U+{a:04X} begins a sequence but converts to nothing alone")
    ranges, pair_substitute = substitutes(converter, plain)
    name = f"Page{number}"
    lookup, lookup_value = lookup_source(name, page["codes"])
    fallback, fallback_value = fallbacks_source(name, page["fallbacks"])
    extra_rows = "\n".join(
        f"    {{0x{r[0]:04X}, 0x{(r[1] if len(r) > 1 else 0):04X}}}," for r in extras) or "    {0, 0},"
    sequence_rows = "\n".join(f"    {{0x{a:04X}, 0x{b:04X}, 0x{code:04X}}},"
                              for (a, b), code in sorted(sequences)) or "    {0, 0, 0},"
    range_rows = "\n".join(f"    {{0x{a:04X}, 0x{b:04X}}}," for a, b in ranges) or "    {0, 0},"
    text = (
        "// Written by generate_tables.py from ICU's converter data; do not edit.\n"
        f"// {converter}: its pairs, the codes of the code points, and what ICU\n"
        "// substitutes.\n"
        '#include "code_pages/double_byte.h"\n\n'
        "namespace {\n\n"
        f"constexpr std::uint16_t {name}Pairs[191][256] = {{\n{hex_rows(entries, 4)}\n}};\n"
        f"static_assert(PairsAvoidControls({name}Pairs));\n\n"
        f"constexpr char32_t {name}Extras[][2] = {{\n{extra_rows}\n}};\n"
        f"constexpr Sequence {name}Sequences[] = {{\n{sequence_rows}\n}};\n"
        f"constexpr CharacterRange {name}SingleSubstitutes[] = {{\n{range_rows}\n}};\n\n"
        f"{lookup}\n{fallback}\n"
        "}  // namespace\n\n"
        f"extern const UnicodeLookup kLookup{number} = {lookup_value};\n"
        f"extern const FallbackList kFallbacks{number} = {fallback_value};\n"
        f"extern const DoubleBytePage kDoubleByte{number} = {{\n"
        f"    {name}Pairs, {name}Extras, {len(extras)}, {name}Sequences, {len(sequences)},\n"
        f"    {name}SingleSubstitutes, {len(ranges)}, 0x{pair_substitute:04X},\n"
        "};\n"
    )
    return text


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent
    parts = [
        "// Written by generate_tables.py from ICU's converter data; do not edit.\n"
        "// Each page's single bytes are a pair of tables between EBCDIC and its\n"
        "// 8-bit form, the character of each form byte, and the lookup from\n"
        "// code points to form bytes (and to pairs, double_byte_NNN.cpp).\n"
        '#include "code_pages/code_pages.h"\n'
        '#include "code_pages/double_byte.h"\n\n'
        "namespace {\n\n"
        "// Each table undoes the other, so both are permutations of the 256 bytes.\n"
        "constexpr bool UndoEachOther(const TranslationTable& to, const TranslationTable& from) {\n"
        "    for (int i = 0; i < 256; ++i) {\n"
        "        if (from[to[i]] != i || to[from[i]] != i) return false;\n"
        "    }\n"
        "    return true;\n"
        "}\n\n"
        "// The framing bytes every page shares: NUL, space, CR, LF, NEL and SUB;\n"
        "// the framers find LF and CR at their own form bytes.\n"
        "constexpr bool FramesAsExpected(const TranslationTable& to, const TranslationTable& from,\n"
        "                                const char32_t (&characters)[256]) {\n"
        "    return characters[from[0x00]] == 0x00 && characters[from[0x40]] == 0x20 &&\n"
        "           characters[from[0x0D]] == 0x0D && characters[from[0x25]] == 0x0A &&\n"
        "           characters[from[0x15]] == 0x85 && characters[from[0x3F]] == 0x1A && to[0x0A] == 0x25 &&\n"
        "           to[0x0D] == 0x0D;\n"
        "}\n\n",
    ]
    entries, externs = [], []
    for kind, pages in (("single", SINGLE_BYTE), ("mixed", MIXED)):
        for number, converter, region in pages:
            mixed = kind == "mixed"
            plain, fallbacks = mappings(converter)
            page = single_byte_page(number, converter, region, mixed, plain, fallbacks)
            to_name, from_name, name = f"ToEbcdic{number}", f"FromEbcdic{number}", f"Page{number}"
            parts.append(f"// {converter}\n")
            parts.append(grid(to_name, page["to_ebcdic"]))
            parts.append(grid(from_name, page["form"]))
            parts.append(f"constexpr char32_t {name}Characters[256] = {{\n"
                         f"{hex_rows(page['form_characters'], 4, 12)}\n}};\n")
            parts.append(f"static_assert(UndoEachOther({to_name}, {from_name}));\n")
            parts.append(f"static_assert(FramesAsExpected({to_name}, {from_name}, {name}Characters));\n")
            if mixed:
                externs.append(f"extern const UnicodeLookup kLookup{number};\n"
                               f"extern const FallbackList kFallbacks{number};\n"
                               f"extern const DoubleBytePage kDoubleByte{number};\n")
                lookup_value, fallback_value = f"kLookup{number}", f"kFallbacks{number}"
                double_byte = f"&kDoubleByte{number}"
                (folder / f"double_byte_{number}.cpp").write_text(double_byte_source(page, plain, fallbacks))
            else:
                lookup, lookup_value = lookup_source(name, page["codes"])
                fallback, fallback_value = fallbacks_source(name, page["fallbacks"])
                parts.append(lookup + fallback)
                parts.append(f"constexpr UnicodeLookup {name}Lookup = {lookup_value};\n"
                             f"constexpr FallbackList {name}FallbackList = {fallback_value};\n")
                lookup_value, fallback_value = f"{name}Lookup", f"{name}FallbackList"
                double_byte = "nullptr"
            parts.append("\n")
            flags = ", ".join("true" if page[flag] else "false" for flag in ("euro", "latin1", "all_ascii"))
            entries.append(f'    {{{number}, "{number:03d}", "{converter}", "{region}", {flags},\n'
                           f"     {to_name}, {from_name}, {name}Characters, {lookup_value}, {fallback_value}, "
                           f"{double_byte}}},\n")
    parts.append("}  // namespace\n\n")
    parts.append("".join(externs) + "\n")
    parts.append(f"constexpr CodePage kPages[{len(entries)}] = {{\n" + "".join(entries) + "};\n\n")
    parts.append("extern const std::span<const CodePage> kCodePages = kPages;\n")
    (folder / "code_page_tables.cpp").write_text("".join(parts))


if __name__ == "__main__":
    main()
