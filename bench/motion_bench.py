#!/usr/bin/env python3
"""Smooth motion on the screen: the real saver under Wine on an Xvfb of
1920x1080 and of 3840x2160, its pictures counted from outside
(tests/wine/frame_sampler.c) during a cross-fade, a Slide Left->Right, a
Wipe Left->Right and pan and zoom (its sustain), and a cross-fade in step on two 1920x1080
monitors (--monitors same), each drawn by the graphics card's path
(Direct3D 11; here Mesa's software renderer does the card's work, inside the
saver's process) and by the software path (forced by the per-user value
Software in the settings key's Frames subkey) side by side, as ratios:

  fps/refresh     changes of the screen per second against the refresh rate.
                  Xvfb has none; the player paces at 60 Hz when the system
                  reports none, so 60 is the reference (goal: at least 0.95)
  p99/interval    the 99th percentile of the time between two changes, in
                  refresh intervals (goal: at most 1.5)
  CPU s/s         the saver process's CPU seconds (utime + stime of its
                  /proc/PID/stat) per second of motion (goal: at most 0.25 at
                  1920x1080, 0.6 at 3840x2160); the X server's share of
                  putting the pictures on the screen is not in it; on the
                  card's path, Mesa's rendering threads are
  memory          its peak (VmHWM) less that of a one-pixel show on the same
                  screen (its window included), in frames of the screen
                  (width x height x 4 bytes), and less the payload too
                  (goal: payload + at most 4 frames per monitor)

    bench/motion_bench.py [SUSTAIN]   (seconds each slide stays, default 3)

MOTION_BEFORE names an earlier player (a diascope.exe): each case is then
played by it and by this one in turn, and the ratios of this one's figures to
its are printed. MOTION_PATHS says which paths to measure (default "card
software"), MOTION_CASES which cases (default all, comma-separated: "cross-fade,
slide, wipe, pan and zoom").

Needs build/win64/diascope.exe and a native packer (NATIVE_DIR, default
build/bench, else build/release). The sampler watches a band across the middle
of the screen (a whole 3840x2160 screen takes it too long to grab), a grab
every 2 ms, so a change is timed within about 2 ms. A case that cannot run (a
packer without the effect) is named and the others run."""
import os
import re
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))

from harness import PLAYER, WineSession  # noqa: E402
from studio_bench import native_packer  # noqa: E402

BEFORE = os.environ.get("MOTION_BEFORE")
PLAYERS = ([("before", BEFORE)] if BEFORE else []) + [("this", PLAYER)]
PATHS = os.environ.get("MOTION_PATHS", "card software").split()
CASES = [case.strip() for case in os.environ.get("MOTION_CASES", "").split(",") if case.strip()]
REFRESH_HZ = 60
SIZES = [(1920, 1080), (3840, 2160)]
CPU_GOAL = {(1920, 1080): 0.25, (3840, 2160): 0.6}
# A picture that stays this long is at rest; a classic step lasts 200 ms.
REST_MS = 1000
TRACE = re.compile(r"Diascope: smooth frames ([^\\\"]*)")


def motion_window(frames, case):
    """(first, last): the indices of the frames that make the case's motion,
    or None when it was not seen. The slide and the wipe: the first way in, from the first
    change to the slide at rest; the cross-fade: the first change after the
    first slide's rest to the second slide at rest; pan and zoom: from the
    first change on (its sustain moves)."""
    still = frames.at_rest(REST_MS, 1)
    if case in ("slide", "wipe"):
        return (1, still[0]) if still else None
    if case == "cross-fade":
        return (still[0] + 1, still[1]) if len(still) >= 2 else None
    return (1, len(frames) - 1) if len(frames) > 2 else None


def figures(frames, window, cpu):
    """fps, p99 of the gaps in ms, CPU seconds per second over the window;
    cpu: (monotonic seconds, CPU seconds) readings of the saver."""
    first, last = window
    times = [frame.ms for frame in frames[first:last + 1]]
    span = (times[-1] - times[0]) / 1000
    gaps = sorted(b - a for a, b in zip(times, times[1:]))
    p99 = gaps[min(len(gaps) - 1, int(0.99 * len(gaps)))]
    start, end = frames.start + times[0] / 1000, frames.start + times[-1] / 1000
    return (len(times) - 1) / span, p99, (cpu_at(cpu, end) - cpu_at(cpu, start)) / span


def cpu_at(readings, moment):
    """The CPU seconds at a moment, between the two readings around it."""
    before = max((r for r in readings if r[0] <= moment), default=readings[0])
    after = min((r for r in readings if r[0] >= moment), default=readings[-1])
    if after[0] == before[0]:
        return before[1]
    return before[1] + (after[1] - before[1]) * (moment - before[0]) / (after[0] - before[0])


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_bytes(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) * 1024
    raise RuntimeError("no VmHWM for process %d" % pid)


class Play:
    """The saver full screen while the screen is sampled, its CPU read every
    20 ms; result() ends it and gives (frames, CPU readings, peak bytes)."""

    def __init__(self, session, saver_file, seconds, bands=None):
        """bands: the screen's parts to sample, (left, width) each, across
        its middle; default the whole width."""
        saver = session.install_saver(saver_file)
        session.mouse_to(session.width // 2, session.height // 2)
        self.session = session
        # A grab every 2 ms sees every frame at 60 a second and leaves the
        # processors to the saver (grabbing without a pause takes the sampler
        # and the X server most of a core).
        self.samplings = [session.start_sampling(seconds, (left, session.height * 7 // 16, width,
                                                           session.height // 8), every_ms=2)
                          for left, width in bands or [(0, session.width)]]
        self.run = session.start(saver, "/s")
        self.cpu = []
        self.done = threading.Event()
        self.reader = threading.Thread(target=self.read_cpu)
        self.reader.start()

    def read_cpu(self):
        while not self.done.is_set():
            try:
                self.cpu.append((time.monotonic(), cpu_seconds(self.run.process.pid)))
            except OSError:
                return
            self.done.wait(0.02)

    def result(self):
        """The first band's frames (all bands' in self.frames), the CPU
        readings and the peak bytes."""
        try:
            self.frames = [sampling.frames() for sampling in self.samplings]
            frames = self.frames[0]
            peak = peak_bytes(self.run.process.pid) if self.run.running() else None
        finally:
            self.done.set()
            self.reader.join()
            # Ended by a key, as a user ends it: a killed saver would skip its
            # own clean-up.
            self.session.key("x")
            try:
                self.run.wait(10)
            except TimeoutError:
                self.run.kill()
        return frames, self.cpu, peak

    def path(self):
        """The way the saver's trace says its frames were drawn."""
        said = TRACE.search(self.run.output())
        return said.group(1) if said else "not traced"


def pack(path, slides, *options, player=PLAYER):
    """None when packed, else why not."""
    done = subprocess.run([native_packer(), "-q", "-p", player, "-o", path, *options, *slides],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return None if done.returncode == 0 else "exit status %d" % done.returncode


def photos(work, width, height):
    """Two photo-like slides of the screen's size."""
    made = []
    for seed in (3, 5):
        path = os.path.join(work, "photo-%dx%d-%d.jpg" % (width, height, seed))
        if not os.path.exists(path):
            subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-seed", str(seed), "plasma:fractal",
                            "-quality", "90", path], check=True)
        made.append(path)
    return made


def bench_size(work, width, height, sustain):
    frame_bytes = width * height * 4
    slides = photos(work, width, height)
    seen = {}
    with WineSession("motion-bench", width=width, height=height) as session:
        session.env["WINEDEBUG"] += ",+debugstr"
        # The baseline: the saver of a one-pixel slide on the same screen.
        tiny = os.path.join(work, "tiny.exe")
        pixel = os.path.join(work, "pixel.bmp")
        subprocess.run(["convert", "-size", "1x1", "xc:gray", "BMP3:" + pixel], check=True)
        failed = pack(tiny, [pixel], "--motion", "classic", "-e", "cut", "-s", "centered", "--sustain", "60")
        baseline = None if failed else Play(session, tiny, 3).result()[2]
        if baseline is None:
            print("%dx%d: no baseline (%s), so no memory figures" % (width, height, failed or "the saver ended"))
        cases = [(case, effect, path) for case, effect in [("cross-fade", "cross-fade"), ("slide", "slide-left-right"),
                                                            ("wipe", "wipe-left-right"),
                                                            ("pan and zoom", "pan-and-zoom")]
                 for path in PATHS if not CASES or case in CASES]
        for (case, effect, path), (player_name, player) in [(c, p) for c in cases for p in PLAYERS]:
            label = "%dx%d %-12s %-8s%s" % (width, height, case, path, " " + player_name if BEFORE else "")
            show = os.path.join(work, "%s-%d-%s.exe" % (effect, width, player_name))
            failed = pack(show, slides, "--motion", "smooth", "-e", effect, "-s", "scale-to-fit",
                          "--transition", "20", "--sustain", str(sustain), player=player)
            if failed:
                print("%s not measured: the packer refused --effect %s (%s)" % (label, effect, failed))
                continue
            session.software_frames(path == "software")
            # Start, the way in, a sustain, the second slide's way in and its rest.
            play = Play(session, show, 4 + 2 * (sustain + 2.5))
            frames, cpu, peak = play.result()
            sampler = "sampler %.0f grabs/s, %s" % (frames.grabs / frames.seconds, play.path())
            window = motion_window(frames, case)
            if window is None or window[1] - window[0] < 2:
                print("%s no motion seen (%d changes; %s)" % (label, len(frames), sampler))
                continue
            fps, p99, cpu_rate = figures(frames, window, cpu)
            seen[(case, path, player_name)] = (fps, p99, cpu_rate)
            line = "%s fps/refresh %.3f (%.1f/s of %d Hz), p99/interval %.2f (%.1f ms), CPU s/s %.3f (goal %.2f)" % (
                label, fps / REFRESH_HZ, fps, REFRESH_HZ, p99 * REFRESH_HZ / 1000, p99, cpu_rate,
                CPU_GOAL[(width, height)])
            if peak is not None and baseline is not None:
                payload = os.path.getsize(show) - os.path.getsize(player)
                line += ", (peak - baseline)/frame %.2f, (peak - baseline - payload)/frame %.2f (goal 4)" % (
                    (peak - baseline) / frame_bytes, (peak - baseline - payload) / frame_bytes)
            print(line + "; " + sampler)
            before, this = seen.get((case, path, "before")), seen.get((case, path, "this"))
            if BEFORE and before and this and player_name == PLAYERS[-1][0]:
                print("%dx%d %-12s %-8s this/before: fps %.3f, p99 %.3f, CPU s/s %.3f" % (
                    width, height, case, path, this[0] / before[0], this[1] / before[1], this[2] / before[2]))


def bench_monitors(work, sustain):
    """Two 1920x1080 monitors side by side, one cross-fade show in step on
    both (--monitors same), each path: the frames on each monitor against
    the refresh, and the changes of a band across both against one
    monitor's (1 when both monitors' frames are presented together, 2 when
    they reach the screen one after the other)."""
    width, height = 1920, 1080
    slides = photos(work, width, height)
    show = os.path.join(work, "cross-fade-same.exe")
    failed = pack(show, slides, "--motion", "smooth", "-e", "cross-fade", "-s", "scale-to-fit", "--monitors",
                  "same", "--transition", "20", "--sustain", str(sustain))
    if failed:
        print("two monitors not measured: the packer refused the show (%s)" % failed)
        return
    with WineSession("motion-bench-monitors", monitors=[(width, height)] * 2) as session:
        session.env["WINEDEBUG"] += ",+debugstr"
        for path in PATHS:
            label = "2x%dx%d cross-fade same %-8s" % (width, height, path)
            session.software_frames(path == "software")
            play = Play(session, show, 4 + 2 * (sustain + 2.5), bands=[(0, 2 * width), (0, width), (width, width)])
            _, cpu, _ = play.result()
            both, first, second = play.frames
            windows = [motion_window(frames, "cross-fade") for frames in (first, second)]
            if any(window is None or window[1] - window[0] < 2 for window in windows):
                print("%s no motion seen on both monitors (%s)" % (label, play.path()))
                continue
            rates = [figures(frames, window, cpu) for frames, window in zip((first, second), windows)]
            print("%s fps/refresh %.3f and %.3f, CPU s/s %.3f, changes across both/one monitor %.2f; %s" % (
                label, rates[0][0] / REFRESH_HZ, rates[1][0] / REFRESH_HZ, rates[0][2],
                len(both) / max(len(first), 1), play.path()))


def main():
    sustain = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    work = os.path.join(ROOT, "build", "motion-bench")
    os.makedirs(work, exist_ok=True)
    print("refresh reference: %d Hz (Xvfb reports no refresh rate; the player paces at 60 Hz then)" % REFRESH_HZ)
    for width, height in SIZES:
        bench_size(work, width, height, sustain)
    bench_monitors(work, sustain)


if __name__ == "__main__":
    main()
