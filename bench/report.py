"""Merges the benchmark results into one JSON report (the best of each
contender's repetitions), writes the chart's data (a file per panel, native
and Wine, one block per contender) and prints the target ratios."""
import json
import os
import platform
import subprocess
import sys
from datetime import datetime, timezone

results, report_path, data_prefix = sys.argv[1:4]

NATIVE_NAMES = {
    "TranslateBytesToEbcdic": "TranslateBytes, to EBCDIC",
    "TranslateBytesToAscii": "TranslateBytes, to ASCII",
    "ReferenceLoop": "reference loop",
    "Memcpy": "memcpy",
    "ExportAsciiToEbcdic": "export path, native stand-in",
    "IconvToIbm500": "glibc iconv (ISO-8859-1 to IBM500)",
    "IcuToIbm500": "ICU ucnv (ibm-500)",
}
# Kernel/NAME/INPUT/SIZE and ZeroSearch/NAME/SIZE: one per kernel this CPU ran.
KERNEL_NAMES = {"Kernel": "{} kernel", "ZeroSearch": "zero search, {}"}
ZERO_SEARCH_NAMES = {"strlen": "glibc strlen"}
# What each panel of the chart shows: text input, the kernels and the
# references around them.
NATIVE_CHART = ["TranslateBytes, to EBCDIC (text)", "avx512vbmi kernel (text)", "avx2 kernel (text)",
                "scalar kernel (text)", "reference loop (text)", "memcpy",
                "glibc iconv (ISO-8859-1 to IBM500) (text)", "ICU ucnv (ibm-500) (text)",
                "export path, native stand-in (text)", "zero search, avx512bw", "glibc strlen"]
WINE_CHART = [f"{name} (Wine, text)" for name in (
    "ebcdic.dll export", "strlen + reference loop", "TranslateBytes", "avx512vbmi kernel", "avx2 kernel",
    "scalar kernel", "reference loop", "avx512 copy", "msvcrt memcpy", "heap block", "zero search",
    "msvcrt strlen")]


def load(name):
    with open(os.path.join(results, name)) as f:
        return json.load(f)


contenders = {}
native = load("native.json")
best = {}
for run in native["benchmarks"]:
    if run.get("run_type") != "iteration" or "bytes_per_second" not in run:
        continue
    *base, size = run["run_name"].split("/")
    if base[0] == "ZeroSearch":
        name = ZERO_SEARCH_NAMES.get(base[1], KERNEL_NAMES["ZeroSearch"].format(base[1]))
    elif base[0] in KERNEL_NAMES:
        name = KERNEL_NAMES[base[0]].format(base[1]) + "".join(f" ({part})" for part in base[2:])
    else:
        name = NATIVE_NAMES[base[0]] + "".join(f" ({part})" for part in base[1:])
    key = (name, int(size))
    best[key] = max(best.get(key, 0), run["bytes_per_second"])
for (name, size), bytes_per_second in sorted(best.items()):
    contenders.setdefault(name, []).append([size, bytes_per_second])
for entry in load("win32.json")["contenders"]:
    contenders[entry["name"]] = entry["points"]
cli = load("cli.json")


def rate(name, size):
    return dict(contenders[name])[size]


def sizes_of(name, smallest=0, only=None):
    return [s for s, _ in contenders[name] if s >= smallest and (only is None or s in only)]


def worst(numerator, denominator, sizes):
    return min(rate(numerator, s) / rate(denominator, s) for s in sizes)


def sizes_between(name, smallest, largest):
    return [s for s in sizes_of(name, smallest) if s <= largest]


ratios = {}
for data in ("text", "random"):
    native_tb = f"TranslateBytes, to EBCDIC ({data})"
    for where, tb, avx2 in (("native", native_tb, f"avx2 kernel ({data})"),
                            ("Wine", f"TranslateBytes (Wine, {data})", f"avx2 kernel (Wine, {data})")):
        if avx2 not in contenders:
            continue
        ratios[f"{where}, {data}: TranslateBytes / avx2 kernel, 4 KiB to 1 MiB (worst)"] = worst(
            tb, avx2, sizes_between(tb, 4096, 1 << 20))
        ratios[f"{where}, {data}: TranslateBytes / avx2 kernel, 256 B"] = rate(tb, 256) / rate(avx2, 256)
        ratios[f"{where}, {data}: TranslateBytes / avx2 kernel, any size (worst)"] = worst(tb, avx2, sizes_of(tb))
    ratios[f"native, {data}: TranslateBytes / scalar kernel, any size (worst)"] = worst(
        native_tb, f"scalar kernel ({data})", sizes_of(native_tb))
    ratios[f"native, {data}: TranslateBytes / reference loop, >= 4 KiB (worst)"] = worst(
        native_tb, f"reference loop ({data})", sizes_of(native_tb, 4096))
    for peer in ("glibc iconv (ISO-8859-1 to IBM500)", "ICU ucnv (ibm-500)"):
        if f"{peer} ({data})" in contenders:
            ratios[f"native, {data}: TranslateBytes / {peer}, >= 4 KiB (worst)"] = worst(
                native_tb, f"{peer} ({data})", sizes_of(native_tb, 4096))
    export, reference = f"ebcdic.dll export (Wine, {data})", f"strlen + reference loop (Wine, {data})"
    heap = f"heap block (Wine, {data})"
    for size in sizes_of(export):
        ratios[f"Wine, {data}: time of export / time of strlen + reference loop, {size} B"] = (
            rate(reference, size) / rate(export, size))
    for size in sizes_of(export, 98304):
        ratios[f"Wine, {data}: time of a heap block / time of the export, {size} B"] = rate(export, size) / rate(heap, size)
seconds = {c["name"]: c["best_seconds"] for c in cli["contenders"]}
ratios["CLI: iconv time / ebcdic-convert time"] = seconds["iconv"] / seconds["ebcdic-convert"]
ratios["CLI: dd conv=ebcdic time / ebcdic-convert time"] = seconds["dd conv=ebcdic"] / seconds["ebcdic-convert"]
ratios["CLI: ebcdic-convert time / cat time"] = seconds["ebcdic-convert"] / seconds["cat"]
# The records table: dd's unblock and block against ours, and each records
# mode's throughput against the byte mode's on the same input.
records = {c["name"]: c["best_seconds"] for c in cli.get("records", [])}
if records:
    for peer, ours in (("dd conv=ascii,unblock", "fixed:80 to lines"), ("dd conv=ebcdic,block", "lines to fixed:80")):
        if peer in records:
            ratios[f"CLI records: {peer} time / {ours} time"] = records[peer] / records[ours]
    for mode, byte_mode in (("fixed:80 to lines", "bytes to ASCII, fixed:80"),
                            ("variable to lines", "bytes to ASCII, variable"),
                            ("blocked to lines", "bytes to ASCII, blocked"),
                            ("lines to fixed:80", "bytes to EBCDIC, lines"),
                            ("lines to variable", "bytes to EBCDIC, lines"),
                            ("lines to blocked", "bytes to EBCDIC, lines")):
        ratios[f"CLI records: {mode} throughput / byte mode's on the same input"] = records[byte_mode] / records[mode]

cpu = platform.processor() or "unknown"
try:
    for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
        if line.startswith("Model name:"):
            cpu = line.split(":", 1)[1].strip()
except OSError:
    pass

report = {
    "made": datetime.now(timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
    "command": "bench/report.sh",
    "machine": {"cpu": cpu, "cores": os.cpu_count(), "system": platform.platform(),
                "context": native.get("context", {}).get("caches")},
    "throughput_bytes_per_second": contenders,
    "command_line": cli,
    "ratios": ratios,
}
with open(report_path, "w") as f:
    json.dump(report, f, indent=1)
    f.write("\n")

# One file per panel, one block per contender.
panels = {"native": NATIVE_CHART, "wine": WINE_CHART}
for panel, names in panels.items():
    with open(f"{data_prefix}-{panel}.dat", "w") as f:
        for name in names:
            if name not in contenders:
                continue
            f.write(f'"{name}"\n')
            for size, bytes_per_second in sorted(contenders[name]):
                f.write(f"{size} {bytes_per_second / 1e6:.1f}\n")
            f.write("\n\n")

for name, value in ratios.items():
    print(f"{value:8.2f}  {name}")
print("chart blocks: " + " ".join(
    str(sum(name in contenders for name in names)) for names in panels.values()))
