#!/usr/bin/env python3
"""Ends the full-screen saver under Wine at random moments, RUNS times in
batches (a fresh Wine session each), and prints per moment the runs, the worst
and median time from the input to the end of the process, crashes, pictures
freed while the drawing thread ran, and other faults (hangs, slow ends, runs
that did not start), each also split by input where a moment has several.
A key or click that the saver did not act on within 10 s is a fault, listed
with where the keyboard focus was then and whether it was sent before the
saver's window was up (the "starting" moment sends every key so, while the
saver's process loads, to a program in front). Exits 1 when any run shows a
fault.

The "mixed" moment is a show of a 3840x2160 JPEG, a bitmap, a baseline and a
progressive JPEG with settings chosen for each run, ended by a key or a click
0.3 to 6 s after it appears: --moments mixed --runs 60 --no-guard.

Uses the builds named by DIASCOPE_WIN_BUILD and DIASCOPE_NATIVE_BUILD (default
build/win64 and build/native): diascope.exe, saver_window_check.exe,
saver_probe.exe, fake_aol.exe and diascope-pack."""
import argparse
import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "wine"))

import random_stops  # noqa: E402


def start_bench(attempts=3):
    """A prepared session; preparing runs Wine's own tools, which on a loaded
    machine have failed to start once in a while."""
    for attempt in range(1, attempts + 1):
        try:
            return random_stops.StopBench().__enter__()
        except RuntimeError as error:
            print("preparing a session failed (attempt %d): %s" % (attempt, str(error)[-200:]), flush=True)
    raise RuntimeError("no session could be prepared")


def main():
    # A run started in the background ignores SIGINT; either signal stops it
    # with its sessions cleaned up and the figures so far printed.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--batch", type=int, default=50, help="runs per Wine session")
    parser.add_argument("--seed", type=int, default=None, help="default: from the clock, printed")
    parser.add_argument("--no-guard", action="store_true", help="only the real saver, no guard-program runs")
    parser.add_argument("--moments", nargs="+", choices=random_stops.MOMENTS, default=None,
                        help="only these moments (default all)")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else int(time.time())
    print("seed %d, %d runs in batches of %d" % (seed, args.runs, args.batch), flush=True)
    runs = random_stops.plan(args.runs, seed, guard=not args.no_guard, moments=args.moments)
    results = []
    began = time.monotonic()
    try:
        for first in range(0, len(runs), args.batch):
            rng = random_stops.random.Random("%d-%d" % (seed, first))
            bench = start_bench()
            try:
                if first == 0:
                    caught = bench.crash_check()
                    print("crash detector on a null read: %s" % (caught or "NOT CAUGHT"), flush=True)
                    if not caught:
                        return 2
                for moment, program in runs[first:first + args.batch]:
                    result = bench.stop(moment, program, rng)
                    results.append(result)
                    if result.faults():
                        print("FAULT run %d: %s" % (len(results), result), flush=True)
            finally:
                bench.__exit__(None, None, None)
            print("%d/%d runs, %.0f s" % (len(results), len(runs), time.monotonic() - began), flush=True)
    except KeyboardInterrupt:
        print("interrupted after %d runs" % len(results))
    print("\n".join(random_stops.figures(results)))
    return 1 if any(r.faults() for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
