#!/usr/bin/env python3
"""Building a show of twelve-megapixel photos with a 1920x1080 fit: the studio
under Wine against the native packer on the same show file, in wall seconds
and their ratio, and the longest the studio's window took to answer a message
while it built (asked every 10 ms from another process). Then opening the
same show with its pictures in the thumbnails' grid (an earlier studio without
one: in its list): from starting the studio until every picture's thumbnail is
made and in the window, against the native packer's time, with the longest
the window took to answer meanwhile. Then the preview of such a show: from
starting the studio with it until the preview's first slide, and from Next
until the slide after it. The last two for an earlier studio kept aside
(STUDIO_BEFORE, default build/studio-bench/before/diascope-studio.exe) and this
one side by side, in one run.

    bench/studio_bench.py [PHOTOS]   (default 100)

Needs build/win64 (diascope-studio.exe, diascope.exe, studio_probe.exe) and a
native packer (NATIVE_DIR, default build/bench, else build/release). A side
that fails is named and no ratio is printed against it."""
import os
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))

from harness import PLAYER, WIN_BUILD, WineSession, wait_until  # noqa: E402
from test_studio import Studio  # noqa: E402


def native_packer():
    for folder in (os.environ.get("NATIVE_DIR"), os.path.join(ROOT, "build", "bench"),
                   os.path.join(ROOT, "build", "release")):
        if folder and os.path.exists(os.path.join(folder, "diascope-pack")):
            return os.path.join(folder, "diascope-pack")
    raise SystemExit("studio bench: no native diascope-pack (build bench or release first)")


def make_photo(path, *tint):
    if not os.path.exists(path):
        # A photo-like picture: smooth shapes with fine noise, as a camera gives.
        subprocess.run(["convert", "-size", "4000x3000", "plasma:fractal", *tint, "-attenuate", "0.3", "+noise",
                        "Gaussian", "-quality", "92", path], check=True)
    return path


def preview_times(studio_exe, label, photos, count):
    """Seconds from starting the studio with a show of `count` photos (the
    reddish and the bluish one in turn) to the preview's first slide, and
    from Next to the second; None for one that did not come."""
    names = ["p%03d.jpg" % i for i in range(count)]
    show = 'name = "Bench"\nfit = "1920x1080"\nslides = [%s]\n' % ", ".join('"%s"' % n for n in names)
    with WineSession("studio-bench-" + label, 1280, 800) as s:
        s.studio = s.install(studio_exe, "C:\\studio\\diascope-studio.exe")
        s.install(PLAYER, "C:\\studio\\diascope.exe")
        for i, name in enumerate(names):
            target = s.host_path("C:\\show\\" + name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if not os.path.exists(target):
                os.link(photos[i % 2], target)
        with open(s.host_path("C:\\show\\show.toml"), "w") as f:
            f.write(show)
        started = time.monotonic()
        studio = Studio(s, "C:\\show\\show.toml")

        def looks():
            # Above the middle, where a busy sign's bar would be; dimmed, it is dark.
            screen, left, top, width, height = studio.control_pixels("PreviewPane")
            r, g, b = screen[left + width // 2, top + height // 4]
            return "red" if r > 150 and r > b + 60 else "blue" if b > 150 and b > r + 60 else None
        first = None
        if wait_until(lambda: looks() == "red", 300, step=0.05):
            first = time.monotonic() - started
        following = None
        if first is not None:
            pressed = time.monotonic()
            studio.click("NextBtn")
            if wait_until(lambda: looks() == "blue", 600, step=0.05):
                following = time.monotonic() - pressed
        s.key("alt+F4")
    return first, following


def preview_bench(count, work):
    before = os.environ.get("STUDIO_BEFORE", os.path.join(work, "before", "diascope-studio.exe"))
    photos = [make_photo(os.path.join(work, "photo-red.jpg"), "-fill", "red", "-colorize", "70"),
              make_photo(os.path.join(work, "photo-blue.jpg"), "-fill", "blue", "-colorize", "70")]
    sides = [("this studio", os.path.join(WIN_BUILD, "diascope-studio.exe"))]
    if os.path.exists(before):
        sides.insert(0, ("the studio before", before))
    else:
        print("preview: no earlier studio kept aside at %s, so nothing to set this one against" % before)
    figures = []
    for label, exe in sides:
        try:
            figures.append(preview_times(exe, "before" if "before" in label else "now", photos, count))
        except (SystemExit, AssertionError, OSError, subprocess.SubprocessError) as e:
            print("preview: %s failed: %s" % (label, str(e)[:300]))
            figures.append((None, None))

    def seconds(value):
        return "did not come" if value is None else "%.2f s" % value
    for (label, _), (first, following) in zip(sides, figures):
        print("%d photos, --fit 1920x1080, preview under Wine, %s: first slide %s after the start, the next %s after "
              "Next" % (count, label, seconds(first), seconds(following)))
    if len(figures) == 2 and None not in figures[0] + figures[1]:
        print("preview: first slide %.2f of the earlier time, first Next %.3f of it (goal: ready within a second "
              "for the first slides)" % (figures[1][0] / figures[0][0], figures[1][1] / figures[0][1]))


def set_up(s, studio_exe, photo, names, show):
    """The studio, the player and the probe in the session, and the show of
    `photo` under each name in C:\\show; the studio's and the probe's paths."""
    studio = s.install(studio_exe, "C:\\studio\\diascope-studio.exe")
    s.install(PLAYER, "C:\\studio\\diascope.exe")
    probe = s.install(os.path.join(WIN_BUILD, "studio_probe.exe"), "C:\\studio\\studio_probe.exe")
    for name in names:
        target = s.host_path("C:\\show\\" + name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.link(photo, target)
    with open(s.host_path("C:\\show\\show.toml"), "w") as f:
        f.write(show)
    return studio, probe


def thumbnail_times(studio_exe, label, count, photo, limit):
    """Seconds from starting the studio with the show, its pictures shown as
    the grid, until no picture is still being looked at, and the longest (ms)
    the window took to answer meanwhile; None for one not measured."""
    names = ["p%03d.jpg" % i for i in range(count)]
    with WineSession("studio-bench-grid-" + label, 1280, 800) as s:
        _, probe = set_up(s, studio_exe, photo, names,
                          'name = "Bench"\nfit = "1920x1080"\nslides = [%s]\n' % ", ".join('"%s"' % n for n in names))
        # The grid, as a studio closed while it showed it remembers (an
        # earlier studio without one shows its list).
        s.reg_add("HKCU\\Software\\Diascope\\Studio", "Pictures", "REG_BINARY", b"thumbnails 128".hex())
        answer = {}

        def watch():
            answer["out"] = s.run(probe, "responsive", "%.0f" % limit, timeout=limit + 60)[1]
        watcher = threading.Thread(target=watch)
        watcher.start()
        # Started by the probe, which counts from there: no process of this
        # machine's starts or ends within the time.
        code, out = s.run(probe, "looked", "%.0f" % limit, "C:\\studio\\diascope-studio.exe",
                          "C:\\show\\show.toml", timeout=limit + 60)
        looked = float(out.split()[-2]) / 1000 if code == 0 else None
        s.run(probe, "command", "903")  # File, Exit: the watcher ends with the window
        watcher.join()
    if code != 0:
        print("thumbnails, %s: not every picture was looked at within %.0f s: %s" % (label, limit, out))
    elif out.split()[-1] != str(count):
        print("thumbnails, %s: the list had %s rows, not %d" % (label, out.split()[-1], count))
        looked = None
    longest = None
    for line in answer.get("out", "").splitlines():
        if line.startswith("LONGEST"):
            longest = float(line.split()[1])
    return looked, longest


def thumbnails_bench(count, photo, native_seconds, work):
    before = os.environ.get("STUDIO_BEFORE", os.path.join(work, "before", "diascope-studio.exe"))
    sides = [("this studio", os.path.join(WIN_BUILD, "diascope-studio.exe"))]
    if os.path.exists(before):
        sides.insert(0, ("the studio before", before))
    limit = 3 * (native_seconds or 60) + 60
    for label, exe in sides:
        looked, longest = thumbnail_times(exe, "before" if "before" in label else "now", count, photo, limit)
        text = "%d photos opened under Wine, %s: every thumbnail made and shown %s after the start" % (
            count, label, "never" if looked is None else "%.2f s" % looked)
        if looked is not None and native_seconds is not None:
            text += ", %.2f of the native packer's %.2f s (goal: at most 0.5)" % (looked / native_seconds,
                                                                                  native_seconds)
        print(text)
        print("longest the window took to answer meanwhile, %s: %s (goal: under 50 ms)" % (
            label, "not measured" if longest is None else "%.0f ms" % longest))


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    work = os.path.join(ROOT, "build", "studio-bench")
    os.makedirs(work, exist_ok=True)
    photo = make_photo(os.path.join(work, "photo-4000x3000.jpg"))
    names = ["p%03d.jpg" % i for i in range(count)]
    # Named: the studio builds no saver without a name.
    show = ('name = "Bench"\nfit = "1920x1080"\nquality = 90\nslides = [%s]\n' %
            ", ".join('"%s"' % n for n in names))

    # The native packer on the same show file, in a folder of its own.
    native_dir = os.path.join(work, "native")
    os.makedirs(native_dir, exist_ok=True)
    for name in names:
        target = os.path.join(native_dir, name)
        if not os.path.exists(target):
            os.link(photo, target)
    with open(os.path.join(native_dir, "show.toml"), "w") as f:
        f.write(show)
    started = time.monotonic()
    packed = subprocess.run([native_packer(), "-q", "-p", PLAYER, "-o", os.path.join(work, "native.exe"),
                             os.path.join(native_dir, "show.toml")], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    native_seconds = time.monotonic() - started if packed.returncode == 0 else None
    if native_seconds is None:
        print("studio bench: the native packer failed: " + packed.stdout.decode(errors="replace")[:300])

    with WineSession("studio-bench", 1280, 800) as s:
        studio, probe = set_up(s, os.path.join(WIN_BUILD, "diascope-studio.exe"), photo, names, show)
        os.makedirs(s.host_path("C:\\out"), exist_ok=True)
        output = s.host_path("C:\\out\\studio.exe")
        run = s.start(studio, "C:\\show\\show.toml")
        code, out = s.run(probe, timeout=60)
        if code != 0:
            raise SystemExit("studio bench: no studio window:\n" + out + run.output())
        s.xdotool("mousemove", "640", "100", "click", "1")
        time.sleep(0.5)
        s.key("ctrl+b")
        code, out = s.run(probe, "file", "C:\\out\\studio.exe", timeout=60)
        started = time.monotonic()
        if code != 0:
            raise SystemExit("studio bench: no save dialog:\n" + out)
        limit = 3 * (native_seconds or 60) + 60
        answer = {}

        def watch():
            answer["out"] = s.run(probe, "responsive", "%.0f" % limit, timeout=limit + 60)[1]
        watcher = threading.Thread(target=watch)
        watcher.start()
        built = wait_until(lambda: os.path.exists(output), limit, step=0.05)
        studio_seconds = time.monotonic() - started if built else None
        s.key("alt+F4")
        watcher.join()

    longest = None
    for line in answer.get("out", "").splitlines():
        if line.startswith("LONGEST"):
            longest = float(line.split()[1])
    studio_text = "failed (no file within %.0f s)" % limit if studio_seconds is None else \
        "%.3f s per photo" % (studio_seconds / count)
    native_text = "failed" if native_seconds is None else "%.3f s per photo" % (native_seconds / count)
    line = "%d photos, --fit 1920x1080: studio under Wine %s, native packer %s" % (count, studio_text, native_text)
    if studio_seconds is not None and native_seconds is not None:
        line += ", ratio %.2f (goal: at most 1.5)" % (studio_seconds / native_seconds)
    print(line)
    print("longest the studio's window took to answer while it built (and until it closed): %s (goal: under 100 ms)"
          % ("not measured" if longest is None else "%.0f ms" % longest))
    thumbnails_bench(count, photo, native_seconds, work)
    preview_bench(count, work)


if __name__ == "__main__":
    main()
