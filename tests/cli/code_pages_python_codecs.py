#!/usr/bin/env python3
"""Checks ebcdic-convert's code pages against Python's codecs, for the
pages Python has: every byte to UTF-8 and back.

usage: code_pages_python_codecs.py PROGRAM WORKDIR [RUNNER...]

Where Python and ICU disagree, the program follows ICU: those bytes are
listed in ICU_DIFFERS with ICU's character.
"""
import pathlib
import shutil
import subprocess
import sys

PAGES = {"037": "cp037", "273": "cp273", "500": "cp500", "1140": "cp1140"}
# Python's cp273 has U+203E (overline) at BC; ICU and IBM's table U+00AF.
ICU_DIFFERS = {("273", 0xBC): "\u00af"}


def main():
    program, work, runner = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3:]
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    all_bytes = work / "all-bytes.bin"
    all_bytes.write_bytes(bytes(range(256)))
    failures = []
    for page, codec in PAGES.items():
        expected = list(bytes(range(256)).decode(codec))
        for (differing_page, byte), character in ICU_DIFFERS.items():
            if differing_page == page:
                expected[byte] = character
        expected_text = "".join(expected)
        utf8 = work / f"{page}.utf8"
        subprocess.run(runner + [program, "--to-ascii", "--code-page", page, str(all_bytes), "-o", str(utf8)],
                       check=True)
        got = utf8.read_bytes().decode("utf-8")
        for byte, (want, have) in enumerate(zip(expected_text, got)):
            if want != have:
                failures.append(f"{page} byte {byte:02X}: U+{ord(have):04X}, {codec} gives U+{ord(want):04X}")
        if len(got) != 256:
            failures.append(f"{page}: {len(got)} characters for 256 bytes")
        source = work / f"{page}.python.utf8"
        source.write_bytes(expected_text.encode("utf-8"))
        back = work / f"{page}.back"
        subprocess.run(runner + [program, "--to-ebcdic", "--code-page", page, str(source), "-o", str(back)],
                       check=True)
        if back.read_bytes() != bytes(range(256)):
            failures.append(f"{page}: {codec}'s characters do not come back as the 256 bytes")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
