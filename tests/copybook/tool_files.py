"""copybook_tool's decode and encode through files, as the fixture and
GnuCOBOL checks run it."""

import os
import subprocess
import sys


def run_tool(command, data, work):
    """Runs `command` (the program with decode or encode, the copybook, the
    format, then options) on `data` and returns what it wrote; exits with
    its error where it fails."""
    source, target = os.path.join(work, "in"), os.path.join(work, "out")
    with open(source, "wb") as file:
        file.write(data)
    # The files follow the format word.
    at = next(i for i, word in enumerate(command) if word in ("jsonl", "csv")) + 1
    result = subprocess.run(command[:at] + [source, target] + command[at:], capture_output=True, cwd=work)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
    with open(target, "rb") as file:
        return file.read()
