"""Prints the benchmark results of one run as a table with the targets they must meet."""
import json
import sys

MS = 1e-3
US = 1e-6

# name prefix -> (kind, limit, unit shown); kind: "time" (seconds at most) or "rate" (MB/s at
# least). The build is also held to 100 bytes a row and to 1.5 times the bare loop.
TARGETS = {
    "BM_BuildDaily10000Years": ("time", 500 * MS, "<= 0.5 s"),
    "BM_RecalculateDaily/2": ("time", 10 * US, "<= 10 us"),
    "BM_InsertSeries10000Daily": ("time", 200 * MS, "<= 0.2 s"),
    "BM_Delete10000ScatteredDaily": ("time", 150 * MS, "<= 0.15 s"),
    "BM_ReadDailyFile": ("rate", 500, ">= 500 MB/s"),
    "BM_WriteDailyFile/0": ("rate", 300, ">= 300 MB/s"),
    "BM_ExportDaily/0": ("rate", 100, ">= 100 MB/s"),
    "BM_ExportDaily/1": ("rate", 100, ">= 100 MB/s"),
    "BM_CliShowDailyFirstRows": ("time", 10 * MS, "<= 10 ms"),
    "BM_CliBalanceDaily": ("time", 10 * MS, "<= 10 ms"),
    "BM_CliAccumulateYearDaily": ("time", 150 * MS, "<= 0.15 s"),
    "BM_WriteDailyToNull/0": ("rate", 500, ">= 500 MB/s"),
    "BM_WriteDailyToNull/1": ("rate", 500, ">= 500 MB/s"),
    "BM_WriteDailyToNull/2": ("rate", 500, ">= 500 MB/s"),
    "BM_AccumulateDaily/0": ("time", 200 * MS, "<= 0.2 s"),
    "BM_UndoRedoDaily/0": ("time", 20 * MS, "< 20 ms"),
    "BM_UndoEarlyEditDaily": ("time", 300 * MS, "<= 0.3 s"),
    "BM_Batch10000Monthly/0/2": ("time", 300 * MS, "<= 0.3 s"),
    "BM_Batch10000Monthly/1/2": ("time", 3, "<= 3 s"),
    "BM_ChartFirstDrawDaily/0": ("time", 100 * MS, "<= 0.1 s"),
    "BM_ChartFirstDrawDaily/1": ("time", 100 * MS, "<= 0.1 s"),
    "BM_ChartFirstDrawDaily/2": ("time", 100 * MS, "<= 0.1 s"),
    "BM_ChartFirstDrawDaily/3": ("time", 100 * MS, "<= 0.1 s"),
    "BM_ChartResizeDaily/0": ("time", 50 * MS, "< 50 ms"),
    "BM_ChartResizeDaily/1": ("time", 50 * MS, "< 50 ms"),
    "BM_ChartResizeDaily/2": ("time", 50 * MS, "< 50 ms"),
    "BM_ChartResizeDaily/3": ("time", 50 * MS, "< 50 ms"),
}

SCALE = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def seconds(b):
    return b["real_time"] * SCALE[b.get("time_unit", "ns")]


def show_time(t):
    for unit, factor in (("s", 1.0), ("ms", MS), ("us", US)):
        if t >= factor:
            return f"{t / factor:.3g} {unit}"
    return f"{t / 1e-9:.3g} ns"


def print_table(headers, rows):
    """Prints rows under their headers in columns as wide as their widest cell."""
    widths = [max(len(str(r[i])) for r in rows + [headers]) for i in range(len(headers))]
    line = lambda r: "  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
    print(line(headers))
    print(line(tuple("-" * w for w in widths)))
    for r in rows:
        print(line(r))


def main(path):
    with open(path) as f:
        data = json.load(f)
    rows = []
    failed = 0
    by_name = {b["name"]: b for b in data["benchmarks"]}
    bare = next((b for n, b in by_name.items() if n.startswith("BM_BareLoopDaily")), None)
    for b in data["benchmarks"]:
        name = b["name"]
        t = seconds(b)
        rate = b.get("bytes_per_second")
        throughput = f"{rate / 1e6:.0f} MB/s" if rate else ""
        per_row = b.get("bytes/row")
        bytes_row = f"{per_row:.1f}" if per_row else ""
        target, holds = "", ""
        base = "/".join(p for p in name.split("/")
                        if not p.startswith("iterations:") and p != "real_time")
        for prefix, (kind, limit, text) in TARGETS.items():
            if base != prefix:
                continue
            target = text
            ok = t <= limit if kind == "time" else (rate or 0) / 1e6 >= limit
            if prefix == "BM_BuildDaily10000Years":
                target += ", <= 100 B/row, <= 1.5x floor"
                ok = ok and (per_row or 0) <= 100
                if bare:
                    ok = ok and t <= 1.5 * seconds(bare)
            holds = "yes" if ok else "NO"
            failed += not ok
        rows.append((name, show_time(t), throughput, bytes_row, target, holds))
    print_table(("benchmark", "time", "throughput", "bytes/row", "target", "holds"), rows)
    context = data.get("context", {})
    print(f"\n{context.get('num_cpus', '?')} CPUs at {context.get('mhz_per_cpu', '?')} MHz, "
          f"load {context.get('load_avg', '?')}; {failed} target(s) not met")


if __name__ == "__main__":
    main(sys.argv[1])
