#!/usr/bin/env python3
"""Writes code_page_tables.cpp from ICU's converter data.

Asks ICU's uconv (Debian: icu-devtools) what each page makes of the 256
EBCDIC bytes and of the characters back, keeps only mappings that go both
ways, and writes each page as two constexpr 256-entry tables between EBCDIC
and the page's 8-bit form: Latin-1, where the euro pages' U+20AC takes the
place of U+00A4, which they lack.

usage: generate_tables.py [OUTPUT]   (default: code_page_tables.cpp beside it)
"""
import pathlib
import subprocess
import sys

EURO = 0x20AC
EURO_SLOT = 0xA4

# Page number, ICU converter, language or region.
PAGES = [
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
]


def uconv(source, target, data):
    return subprocess.run(["uconv", "-f", source, "-t", target, "--callback", "stop"],
                          input=data, capture_output=True, check=True).stdout


def page_form(converter):
    """The page's 256 characters, by EBCDIC byte, in the 8-bit form."""
    decoded = uconv(converter, "UTF-32BE", bytes(range(256)))
    characters = [int.from_bytes(decoded[i:i + 4], "big") for i in range(0, len(decoded), 4)]
    if len(characters) != 256 or len(set(characters)) != 256:
        sys.exit(f"{converter}: the 256 bytes do not give 256 distinct characters")
    # Back from the characters: every one must come back as its byte.
    encoded = uconv("UTF-32BE", converter, b"".join(c.to_bytes(4, "big") for c in characters))
    if encoded != bytes(range(256)):
        sys.exit(f"{converter}: its characters do not all come back as their bytes")
    euro = EURO in characters
    form = []
    for character in characters:
        if character == EURO:
            form.append(EURO_SLOT)
        elif character <= 0xFF and not (euro and character == EURO_SLOT):
            form.append(character)
        else:
            sys.exit(f"{converter}: U+{character:04X} is outside Latin-1 and not the euro sign")
    return form, euro


def grid(name, table):
    rows = []
    for row in range(16):
        cells = ", ".join(f"0x{table[row * 16 + column]:02X}" for column in range(16))
        rows.append(f"    {cells},")
    return f"constexpr TranslationTable {name} = {{\n" + "\n".join(rows) + "\n};\n"


def main():
    here = pathlib.Path(__file__).resolve().parent
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here / "code_page_tables.cpp"
    parts = [
        "// Written by generate_tables.py from ICU's converter data; do not edit.\n"
        "// Each page is a pair of tables between EBCDIC and its 8-bit form.\n"
        '#include "code_pages/code_pages.h"\n\n'
        "namespace {\n\n"
        "// Each table undoes the other, so both are permutations of the 256 bytes.\n"
        "constexpr bool UndoEachOther(const TranslationTable& to, const TranslationTable& from) {\n"
        "    for (int i = 0; i < 256; ++i) {\n"
        "        if (from[to[i]] != i || to[from[i]] != i) return false;\n"
        "    }\n"
        "    return true;\n"
        "}\n\n"
        "// The framing bytes every page shares: NUL, space, CR, LF, NEL and SUB.\n"
        "constexpr bool FramesAsExpected(const TranslationTable& to) {\n"
        "    return to[0x00] == 0x00 && to[0x20] == 0x40 && to[0x0D] == 0x0D && to[0x0A] == 0x25 &&\n"
        "           to[0x85] == 0x15 && to[0x1A] == 0x3F;\n"
        "}\n\n",
    ]
    entries = []
    for number, converter, region in PAGES:
        form, euro = page_form(converter)
        from_ebcdic = form
        to_ebcdic = [0] * 256
        for byte, slot in enumerate(form):
            to_ebcdic[slot] = byte
        to_name, from_name = f"ToEbcdic{number}", f"FromEbcdic{number}"
        parts.append(f"// {converter}\n")
        parts.append(grid(to_name, to_ebcdic))
        parts.append(grid(from_name, from_ebcdic))
        parts.append(f"static_assert(UndoEachOther({to_name}, {from_name}));\n")
        parts.append(f"static_assert(FramesAsExpected({to_name}));\n\n")
        entries.append(f'    {{{number}, "{number:03d}", "{converter}", "{region}", {"true" if euro else "false"}, '
                       f"{to_name}, {from_name}}},\n")
    parts.append("}  // namespace\n\n")
    parts.append(f"const CodePage kCodePages[{len(entries)}] = {{\n" + "".join(entries) + "};\n")
    output.write_text("".join(parts))


if __name__ == "__main__":
    main()
