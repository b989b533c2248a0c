"""Ends the full-screen saver at random moments under Wine and measures each end.

A run starts a show built so that one moment fills most of its time, waits a
random while into that moment, sends one input that ends the show and times
the process from the input to its end. The log is searched for the signs of a
crash. Runs of the "guard" program (tests/win/saver_window_check.cpp) show the
same moments with slides that check, when freed, that the drawing thread has
ended. Shared by tests/wine/test_random_stops.py and scripts/random-stops.py.
"""
import os
import random
import re
import statistics
import subprocess
import time

import web_fixtures
from harness import WIN_BUILD, WineSession, wait_until
from payload_files import fixture_path, make_picture, pack
from test_saver import (ORIGIN, PASSWORD, PASSWORD_DIGEST, SETTINGS_KEY, DESKTOP_KEY, VK_F12, front_program,
                        settings_record, start_while_loading, window_shown)

MOMENTS = ["starting", "loading", "decode", "transition", "sustain", "pause", "prompt", "web-jump", "mixed"]
# The moments whose timeline the guard program can reproduce.
GUARDED = ["loading", "decode", "transition", "sustain", "pause"]
END_LIMIT_S = 1.0
# A 4K slide's decode or drawing step runs on before the stop is seen; a key
# while the saver starts is acted on once its window is up.
END_LIMITS_S = {"mixed": 1.5, "starting": 2.0}
HANG_S = 10.0
GRACE_S = 15.5  # no password is asked in the show's first 15 s
CHECK = "C:\\tests\\saver_window_check.exe"
PROBE = "C:\\tests\\saver_probe.exe"
SAVER_WINDOW = "Screen Saver Window"
PROMPT_WINDOW = "Enter Your Password"
JUMP_WINDOW = "Visit Us Online"

# Every exception Wine dispatches is traced with +seh, handled or not; the
# codes below are faults a sound program never raises (access violation, stack
# overflow, illegal instruction as UBSan's trap, integer division, heap
# corruption). The unhandled forms are printed by Wine's err channel.
WINEDEBUG = "-all,+msgbox,+seh"
CRASH = re.compile(r"code=(c0000005|c00000fd|c000001d|c0000094|c0000374|c0000409)\b"
                   r"|Unhandled (exception|page fault)|EXCEPTION_ACCESS_VIOLATION", re.I)

CUT, WIPE = 1, 2
# For each moment of the real saver: its stored settings (effect, transition
# tenths, sustain s), and the range of seconds after the window shows in which
# the input falls.
_SHOWS = {
    # The process is there and its window not yet: a key goes to the program
    # in front. The delay counts from the saver's file being loaded.
    "starting": ((CUT, 0, 60), (0.0, 0.15)),
    # The first slide is still being decoded.
    "loading": ((CUT, 0, 60), (0.0, 0.4)),
    # Large noisy photographs, no transition or sustain: mostly decoding.
    "decode": ((CUT, 0, 0), (0.3, 3.0)),
    "transition": ((WIPE, 50, 1), (0.3, 5.0)),
    "sustain": ((CUT, 0, 60), (0.3, 5.0)),
    # Cut in and out with no sustain: the show spends its time in the pause
    # after each slide.
    "pause": ((CUT, 0, 0), (0.3, 3.0)),
}
# Photographs and a bitmap with settings chosen for each run (transition
# 0.5..2 s, sustain 1 s), ended by a key or a click. As a user would, the
# input comes at a moment counted from the start, the window up or not, with
# a program in front that takes it until the window is up.
_MIXED = (None, (0.3, 6.0))
# guard-timed arguments (decode ms, transition tenths, sustain s) and input range.
_GUARD = {
    # A decode is not interrupted: kept short, so that the end is the show's, not the stand-in's.
    "loading": (("300", "0", "60"), (0.0, 0.4)),
    "decode": (("300", "0", "0"), (0.1, 1.5)),
    "transition": (("50", "30", "1"), (0.3, 3.2)),
    "sustain": (("50", "0", "60"), (0.3, 4.0)),
    "pause": (("0", "0", "0"), (0.3, 2.0)),
}


def _photos():
    """Three distinct 12-megapixel noise JPEGs: slow to decode, and with three
    slides each one is decoded again when it comes back."""
    paths = []
    for i in range(3):
        path = fixture_path("noise-%d.jpg" % i)
        if not os.path.exists(path):
            subprocess.run(["convert", "-seed", str(i + 1), "-size", "4000x3000", "xc:gray", "+noise", "Random",
                            "-quality", "90", path], check=True)
        paths.append(path)
    return paths


def _mixed_slides():
    """A 3840x2160 JPEG, a bitmap, a baseline and a progressive JPEG."""
    recipes = [("mix-4k.jpg", ["-seed", "7", "-size", "3840x2160", "plasma:fractal", "-quality", "90"]),
               ("mix.bmp", ["-seed", "8", "-size", "800x600", "plasma:fractal", "-type", "Palette"]),
               ("mix-baseline.jpg", ["-size", "1920x1080", "gradient:navy-orange", "-quality", "85"]),
               ("mix-progressive.jpg", ["-seed", "9", "-size", "1600x1200", "plasma:fractal", "-interlace", "JPEG",
                                        "-quality", "85"])]
    paths = []
    for name, recipe in recipes:
        path = fixture_path(name)
        if not os.path.exists(path):
            target = ("BMP3:" + path) if name.endswith(".bmp") else path
            subprocess.run(["convert", *recipe, target], check=True)
        paths.append(path)
    return paths


class Result:
    def __init__(self, moment, program, action, delay):
        self.moment, self.program, self.action, self.delay = moment, program, action, delay
        self.end_s = None  # from the input to the end of the process; None when it hung
        self.crash = None  # the first crash line of the log
        self.violation = False
        self.note = ""
        self.state = ""  # where input went, when the end never came
        self.window_up = True  # whether the saver's window was showing at the input

    def faults(self):
        out = []
        if self.end_s is None:
            out.append("not acted on within %.0f s (%s%s)" % (
                HANG_S, self.state, "" if self.window_up else "; sent before the window was up"))
        elif self.end_s > END_LIMITS_S.get(self.moment, END_LIMIT_S):
            out.append("slow end %.3f s" % self.end_s)
        if self.crash:
            out.append("crash: " + self.crash)
        if self.violation:
            out.append("pictures freed while the thread ran")
        if self.note:
            out.append(self.note)
        return out

    def __str__(self):
        end = "-" if self.end_s is None else "%.3f s" % self.end_s
        return "%s/%s %s after %.2f s: %s %s" % (self.moment, self.program, self.action, self.delay, end,
                                                 "; ".join(self.faults()))


def crash_line(log):
    m = CRASH.search(log)
    if not m:
        return None
    start = log.rfind("\n", 0, m.start()) + 1
    end = log.find("\n", m.end())
    return log[start:end if end >= 0 else len(log)].strip()[:200]


class StopBench:
    """One Wine session (prefix and display) that runs stops one at a time."""

    def __init__(self, name="random-stops"):
        self.session = WineSession(name)
        self.mixed_runs = 0

    def __enter__(self):
        s = self.session.__enter__()
        s.mouse_to(*ORIGIN)
        try:
            self._prepare(s)
        except BaseException:
            self.session.__exit__(None, None, None)
            raise
        return self

    def _prepare(self, s):
        s.env["WINEDEBUG"] = WINEDEBUG
        # Wine's debugger would hold a crashed program behind a dialog until
        # someone answers; without it, it logs the crash and lets it end.
        s.reg_add(r"HKCU\Software\Wine\WineDbg", "ShowCrashDialog", "REG_DWORD", "0")
        s.reg_add(r"HKCU\Software\Wine", "Version", "REG_SZ", "win98")
        s.reg_add(DESKTOP_KEY, "ScreenSaveUsePassword", "REG_DWORD", "1")
        small = [make_picture("red-320.bmp", "xc:red"), make_picture("green-320.bmp", "xc:lime"),
                 make_picture("blue-320.bmp", "xc:blue")]
        self.savers = {}
        for moment, ((effect, transition, sustain), _) in _SHOWS.items():
            slides = _photos() if moment in ("loading", "decode") else small
            self.savers[moment] = s.install(pack("stops-%s.exe" % moment, slides),
                                            "C:\\savers\\%s.scr" % moment.capitalize())
            s.reg_add(SETTINGS_KEY, moment.upper(), "REG_BINARY",
                      settings_record(0, effect=effect, transition=transition, sustain=sustain))
        # Only the prompt's saver has a password; the others end at once.
        self.savers["prompt"] = s.install(pack("stops-prompt.exe", small[:2], "-e", "cut", "--transition", "0",
                                               "--sustain", "60"), "C:\\savers\\Prompt.scr")
        s.reg_add(SETTINGS_KEY, "PROMPT", "REG_BINARY", settings_record(PASSWORD_DIGEST))
        self.savers["web-jump"] = s.install(pack("stops-jump.exe", small[:2], "-e", "cut", "--transition", "0",
                                                 "--sustain", "60", "-k", "F12", "-u", "http://example.com/"),
                                            "C:\\savers\\Jump.scr")
        s.reg_add(SETTINGS_KEY, "JUMP", "REG_BINARY", settings_record(0, key=VK_F12))
        # Settings chosen for each run.
        self.savers["mixed"] = s.install(pack("stops-mixed.exe", _mixed_slides()), "C:\\savers\\Mixed.scr")
        web_fixtures.install_fake_aol(s)
        web_fixtures.RecordingBrowser(s)
        s.install(os.path.join(WIN_BUILD, "saver_window_check.exe"), CHECK)
        s.install(os.path.join(WIN_BUILD, "saver_probe.exe"), PROBE)

    def __exit__(self, *exc):
        return self.session.__exit__(*exc)

    # Inputs that end a show, named for the figures.
    def _inputs(self):
        s = self.session
        return {"key": lambda: s.key("x"), "click": lambda: s.xdotool("click", "1"), "move": self._move}

    def _move(self):
        # Between the two points only: the pointer is never moved while no
        # window of Wine's is up, as Wine would then still hold the old
        # position and a new show would take it as the origin.
        x = int(re.search(r"x:(\d+)", self.session.xdotool("getmouselocation")).group(1))
        self.session.mouse_to(ORIGIN[0] + 150 if x < ORIGIN[0] + 75 else ORIGIN[0], ORIGIN[1])

    def _window(self, caption):
        return bool(self.session.xdotool("search", "--name", "^%s$" % re.escape(caption)).split())

    def _finish(self, run, result, action):
        """Sends the input, times the end and reads the log."""
        begun = time.monotonic()
        action()
        try:
            run.wait(HANG_S)
            result.end_s = time.monotonic() - begun
        except TimeoutError:
            result.state = self._focus_state()
            run.kill()
        log = run.output()
        result.crash = crash_line(log)
        return log

    def _focus_state(self):
        """Where keys would go: Wine's foreground and the saver thread's focus,
        and the X input focus."""
        _, wine = self.session.run(PROBE, "focus", timeout=20)
        x_window = self.session.xdotool("getwindowfocus").strip()
        x_name = self.session.xdotool("getwindowfocus", "getwindowname").strip()
        return "%s; X focus %s [%s]" % (wine.strip(), x_window, x_name)

    def crash_check(self):
        """The log of a program that reads address 0, as the campaign reads it."""
        run = self.session.start(CHECK, "crash")
        try:
            run.wait(30)
        except TimeoutError:
            run.kill()
        return crash_line(run.output())

    def stop(self, moment, program, rng):
        """One run ended at a random point of MOMENT; program "saver" or "guard"."""
        s = self.session
        if moment == "prompt":
            return self._stop_prompt(rng)
        if moment == "web-jump":
            return self._stop_jump(rng)
        if moment == "starting":
            return self._stop_starting(rng)
        inputs = self._inputs()
        if moment == "mixed":
            # Keys and clicks in turn, so that their figures compare.
            self.mixed_runs += 1
            name = "key" if self.mixed_runs % 2 else "click"
            action = inputs[name]
            self._choose_mixed_settings(rng)
        else:
            name, action = rng.choice(sorted(inputs.items()))
        if program == "guard":
            args, (low, high) = _GUARD[moment]
            run = s.start(CHECK, "guard-timed", *args)
            started = wait_until(lambda: "SHOWN" in run.output(), 30, step=0.02)
        elif moment == "mixed":
            front = front_program(s, PROBE)
            try:
                result = Result(moment, program, name, rng.uniform(*_MIXED[1]))
                self._input_after_delay(s.start(self.savers[moment], "/s"), result, action)
                return result
            finally:
                front.kill()
        else:
            run = s.start(self.savers[moment], "/s")
            started = wait_until(lambda: self._window(SAVER_WINDOW), 30, step=0.05)
        delay = rng.uniform(low, high) if program == "guard" else rng.uniform(*_SHOWS[moment][1])
        result = Result(moment, program, name, delay)
        if not started:
            run.kill()
            result.note = "did not start: " + run.output()[-300:]
            return result
        log = self._input_after_delay(run, result, action)
        if program == "guard" and log is not None:
            result.violation = "VIOLATION" in log
            if result.end_s is not None and "DONE" not in log:
                result.note = "guard did not finish"
        return result

    def _input_after_delay(self, run, result, action):
        """Waits the result's delay and sends the input; the log, or None when
        the run had ended before it."""
        time.sleep(result.delay)
        if result.program == "saver":
            result.window_up = window_shown(self.session)
        if not run.running():
            result.note = "ended before the input"
            result.crash = crash_line(run.output())
            return None
        return self._finish(run, result, action).replace("\r", "")

    def _stop_starting(self, rng):
        s = self.session
        front = front_program(s, PROBE)
        try:
            result = Result("starting", "saver", "key", rng.uniform(*_SHOWS["starting"][1]))
            self._input_after_delay(start_while_loading(s, self.savers["starting"]), result, lambda: s.key("x"))
            return result
        finally:
            front.kill()

    def _choose_mixed_settings(self, rng):
        effect, scaling, order = rng.randrange(9), rng.randrange(4), rng.randrange(2)
        transition = rng.randint(5, 20)
        self.session.reg_add(SETTINGS_KEY, "MIXED", "REG_BINARY", settings_record(
            0, effect=effect, scaling=scaling, transition=transition, sustain=1, order=order))

    def _open_then_end(self, run, result, caption, open_input, end_input, rng, prepare=None):
        if not wait_until(lambda: self._window(SAVER_WINDOW), 30, step=0.05):
            run.kill()
            result.note = "did not start"
            return result
        shown = time.monotonic()
        time.sleep(result.delay)
        opened = time.monotonic()
        open_input()
        wait_until(lambda: self._window(caption) or not run.running(), 10, step=0.05)
        if not self._window(caption):
            if run.running():
                result.note = "%r did not open within 10 s" % caption
            else:
                result.note = "%r did not open: the show ended %.2f s after the input, %.2f s after its window " \
                              "appeared" % (caption, time.monotonic() - opened, opened - shown)
            run.kill()
            result.crash = crash_line(run.output())
            return result
        time.sleep(rng.uniform(0.0, 2.0))
        if prepare:
            prepare()
        self._finish(run, result, end_input)
        return result

    def _stop_prompt(self, rng):
        s = self.session
        run = s.start(self.savers["prompt"], "/s")
        result = Result("prompt", "saver", "password", GRACE_S + rng.uniform(0.0, 1.0))

        def type_password():
            s.xdotool("type", PASSWORD)
            time.sleep(rng.uniform(0.0, 1.0))

        # Return after the right password is the input that ends the show.
        return self._open_then_end(run, result, PROMPT_WINDOW, lambda: s.key("x"), lambda: s.key("Return"), rng,
                                   prepare=type_password)

    def _stop_jump(self, rng):
        s = self.session
        run = s.start(self.savers["web-jump"], "/s")
        answer = rng.choice(["Escape", "Return"])
        result = Result("web-jump", "saver", answer, rng.uniform(0.3, 2.0))
        return self._open_then_end(run, result, JUMP_WINDOW, lambda: s.key("F12"), lambda: s.key(answer), rng)


def plan(count, seed, guard=True, moments=None):
    """COUNT (moment, program) pairs spread evenly over the moments (default
    all), shuffled by SEED."""
    moments = moments or MOMENTS
    kinds = [(m, "saver") for m in moments] + ([(m, "guard") for m in GUARDED if m in moments] if guard else [])
    runs = [kinds[i % len(kinds)] for i in range(count)]
    random.Random(seed).shuffle(runs)
    return runs


def figures(results):
    """Lines of figures per moment, and per input where a moment had several:
    runs, inputs sent before the saver's window was up, worst and median end,
    inputs not acted on (and how many of those came before the window),
    crashes, violations, other faults."""
    lines = ["%-13s %5s %6s %8s %8s %13s %7s %10s %6s" % (
        "moment", "runs", "early", "worst s", "median s", "not acted/ea", "crashes", "violations", "other")]

    def line(label, rs):
        ends = [r.end_s for r in rs if r.end_s is not None]
        hangs = [r for r in rs if r.state]
        other = sum(1 for r in rs if r.note or (r.end_s is not None and
                                                r.end_s > END_LIMITS_S.get(r.moment, END_LIMIT_S)))
        lines.append("%-13s %5d %6d %8s %8s %13s %7d %10d %6d" % (
            label, len(rs), sum(1 for r in rs if not r.window_up),
            "%.3f" % max(ends) if ends else "-", "%.3f" % statistics.median(ends) if ends else "-",
            "%d/%d" % (len(hangs), sum(1 for r in hangs if not r.window_up)),
            sum(1 for r in rs if r.crash), sum(1 for r in rs if r.violation), other))

    for moment in MOMENTS + ["all"]:
        rs = [r for r in results if moment in ("all", r.moment)]
        if not rs:
            continue
        line(moment, rs)
        actions = sorted({r.action for r in rs})
        if moment != "all" and len(actions) > 1:
            for action in actions:
                line("  " + action, [r for r in rs if r.action == action])
    return lines
