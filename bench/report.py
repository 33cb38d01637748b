"""Merges the benchmark results into one JSON report (the best of each
contender's repetitions), writes the chart's data (one block per contender)
and prints the target ratios."""
import json
import os
import platform
import subprocess
import sys
from datetime import datetime, timezone

results, report_path, data_path = sys.argv[1:4]

NATIVE_NAMES = {
    "TranslateBytesToEbcdic": "TranslateBytes, to EBCDIC",
    "TranslateBytesToAscii": "TranslateBytes, to ASCII",
    "ReferenceLoopToEbcdic": "reference loop",
    "Memcpy": "memcpy",
    "ExportAsciiToEbcdic": "export path, native stand-in",
    "IconvToIbm500": "glibc iconv (ISO-8859-1 to IBM500)",
    "IcuToIbm500": "ICU ucnv (ibm-500)",
}


def load(name):
    with open(os.path.join(results, name)) as f:
        return json.load(f)


contenders = {}
native = load("native.json")
best = {}
for run in native["benchmarks"]:
    if run.get("run_type") != "iteration" or "bytes_per_second" not in run:
        continue
    base, size = run["run_name"].split("/")
    key = (NATIVE_NAMES[base], int(size))
    best[key] = max(best.get(key, 0), run["bytes_per_second"])
for (name, size), bytes_per_second in sorted(best.items()):
    contenders.setdefault(name, []).append([size, bytes_per_second])
for entry in load("win32.json")["contenders"]:
    contenders[entry["name"]] = entry["points"]
cli = load("cli.json")


def rate(name, size):
    return dict(contenders[name])[size]


def worst(numerator, denominator, sizes):
    return min(rate(numerator, s) / rate(denominator, s) for s in sizes)


large = [s for s, _ in contenders["reference loop"] if s >= 4096]
wine_large = [s for s, _ in contenders["ebcdic.dll export (Wine)"] if s >= 65536]
ratios = {}
for table in ("TranslateBytes, to EBCDIC", "TranslateBytes, to ASCII"):
    ratios[f"{table} / reference loop, >= 4 KiB (worst)"] = worst(table, "reference loop", large)
    for peer in ("glibc iconv (ISO-8859-1 to IBM500)", "ICU ucnv (ibm-500)"):
        if peer in contenders:
            ratios[f"{table} / {peer}, >= 4 KiB (worst)"] = worst(table, peer, large)
ratios["Wine: time of export / time of strlen + reference loop, >= 64 KiB (worst)"] = 1 / worst(
    "ebcdic.dll export (Wine)", "strlen + reference loop (Wine)", wine_large)
seconds = {c["name"]: c["best_seconds"] for c in cli["contenders"]}
ratios["CLI: iconv time / ebcdic-convert time"] = seconds["iconv"] / seconds["ebcdic-convert"]
ratios["CLI: dd conv=ebcdic time / ebcdic-convert time"] = seconds["dd conv=ebcdic"] / seconds["ebcdic-convert"]
ratios["CLI: ebcdic-convert time / cat time"] = seconds["ebcdic-convert"] / seconds["cat"]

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

with open(data_path, "w") as f:
    for name, points in contenders.items():
        f.write(f'"{name}"\n')
        for size, bytes_per_second in sorted(points):
            f.write(f"{size} {bytes_per_second / 1e6:.1f}\n")
        f.write("\n\n")

for name, value in ratios.items():
    print(f"{value:8.2f}  {name}")
print(f"contenders in the chart: {len(contenders)}")
