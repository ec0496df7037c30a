"""The programs as a user or a script meets them: each command run as its own process on the
daily 10,000-year table (wall time, and the process's peak resident memory from wait4), the
desktop program opening that table, and a batch of 10,000 loans. Prints one table with the
targets, like report.py.

Usage: programs.py TALLYRATE_CLI [TALLYRATE_OPEN_BENCH]
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from report import print_table

MIB = 1024 * 1024
RUNS = 7


def run(argv, stdout=subprocess.DEVNULL, stdin=None, env=None):
    """Runs a process to its end: (wall seconds, peak resident bytes, exit status)."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=stdout, stderr=subprocess.DEVNULL, stdin=stdin,
                               env=env)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_maxrss * 1024, process.returncode


def median_run(argv, runs=RUNS, **kwargs):
    """The median wall time and the largest peak of `runs` runs."""
    results = [run(argv, **kwargs) for _ in range(runs)]
    if any(code not in (0, 1) for _, _, code in results):
        raise SystemExit(f"{' '.join(argv)} failed")
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def show_time(t):
    return f"{t * 1e3:.1f} ms" if t < 1 else f"{t:.2f} s"


def main(cli, open_bench=None):
    rows = []
    failed = 0

    def add(what, value, target, ok):
        nonlocal failed
        failed += not ok
        rows.append((what, value, target, "yes" if ok else "NO"))

    folder = tempfile.mkdtemp(prefix="tallyrate-programs-")
    # What the programs remember of files they read stays in the run's folder.
    os.environ["XDG_CACHE_HOME"] = folder
    try:
        table = os.path.join(folder, "daily.qel")
        subprocess.run([cli, "build", "--pv", "100000", "--rate", "0.0005", "--amount", "0.02",
                        "--freq", "daily", "--compound", "daily", "--duration", "10000",
                        "--duration-type", "years", "--start", "2026-01-01", "-o", table],
                       check=True, stdout=subprocess.DEVNULL)
        # A file changed within the last two seconds is checked whole on every open (its times
        # could hide a later change); the commands below meet it as a user meets a file.
        time.sleep(2.5)
        first, _, _ = run([cli, "balance", table, "--date", "5000-02-28"])
        add("balance, first open of the file (the whole file checked)", show_time(first), "", True)
        wall, peak = median_run([cli, "balance", table, "--date", "5000-02-28"])
        add("balance --date", f"{show_time(wall)}, {peak / MIB:.1f} MiB",
            "<= 10 ms, <= 20 MiB", wall <= 0.010 and peak <= 20 * MIB)
        wall, _ = median_run([cli, "show", table, "--format", "json", "--rows", "0-10"])
        add("show --format json --rows 0-10", show_time(wall), "<= 10 ms", wall <= 0.010)
        wall, _ = median_run([cli, "accumulate", table, "--periods", "year"], runs=3)
        add("accumulate --periods year", show_time(wall), "<= 0.15 s", wall <= 0.15)
        _, cli_peak = median_run([cli, "show", table, "--format", "csv"], runs=1)
        add("show --format csv (the whole table held)", f"{cli_peak / MIB:.0f} MiB", "", True)

        if open_bench:
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            firsts, residents = [], []
            for _ in range(3):
                out = subprocess.run([open_bench, table], check=True, capture_output=True,
                                     text=True, env=env).stdout
                firsts.append(int(re.search(r"first screen: (\d+) ms", out).group(1)) / 1e3)
                residents.append(float(re.search(r"([\d.]+) MiB after", out).group(1)) * MIB)
            first = statistics.median(firsts)
            add("desktop: first screen of the table", show_time(first), "<= 0.3 s", first <= 0.3)
            resident = max(residents)
            ratio = resident / cli_peak
            add("desktop: resident once read, against the CLI's",
                f"{resident / MIB:.0f} MiB, {ratio:.2f}x", "<= 1.1x", ratio <= 1.1)

        book = os.path.join(folder, "book.jsonl")
        with open(book, "w") as f:
            for i in range(10_000):
                f.write('{"pv":%d,"rate":%s,"duration":30,"freq":"monthly",'
                        '"start":"2026-01-01"}\n' % (50_000 + 37 * i, "%g" % (3 + (i % 400) / 100)))
        wall, peak = median_run([cli, "batch", book, "--jobs", "2"], runs=5)
        add("batch: 10,000 loans, summaries", f"{show_time(wall)}, {peak / MIB:.1f} MiB",
            "<= 0.3 s", wall <= 0.3)
        wall, peak = median_run([cli, "batch", book, "--jobs", "2", "--schedule", "--format",
                                 "csv"], runs=3)
        add("batch: 10,000 loans, schedules as CSV", f"{show_time(wall)}, {peak / MIB:.1f} MiB",
            "<= 3 s", wall <= 3)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    print_table(("program", "wall (median), peak memory", "target", "holds"), rows)
    load = ", ".join(f"{x:.2f}" for x in os.getloadavg())
    print(f"\n{os.cpu_count()} CPUs, load {load}; {failed} target(s) not met")


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
