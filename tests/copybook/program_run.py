"""ebcdic-convert run as the fixture and GnuCOBOL checks run it: on a file
that holds the input, writing its output with -o."""

import os
import subprocess
import sys


def run(command, work):
    """What `command` writes on standard output; exits with its error where
    it fails."""
    result = subprocess.run(command, capture_output=True, cwd=work)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def convert(command, data, work):
    """What `command` (the emulator, if any, the program and its options)
    makes of `data`."""
    source, target = os.path.join(work, "in"), os.path.join(work, "out")
    with open(source, "wb") as file:
        file.write(data)
    run(command + ["-o", target, source], work)
    with open(target, "rb") as file:
        return file.read()


def layout_listing(command, book, work):
    """The lines of `--layout --copybook book`, without the heading."""
    return run(command + ["--layout", "--copybook", book], work).decode().splitlines()[1:]
