"""Runs the Windows build for real under Wine on a private X display.

Each WineSession has its own Wine prefix (a copy of a template made once) and its
own Xvfb display under build/wine/, and stops everything it started on exit.
"""
import contextlib
import os
import re
import shutil
import signal
import subprocess
import time
from collections import namedtuple

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build")
WINE_DIR = os.path.join(BUILD, "wine")
TEMPLATE = os.path.join(WINE_DIR, "template")
# A separate build tree can be tested by naming it in these two variables.
WIN_BUILD = os.environ.get("DIASCOPE_WIN_BUILD", os.path.join(BUILD, "win64"))
NATIVE_BUILD = os.environ.get("DIASCOPE_NATIVE_BUILD", os.path.join(BUILD, "native"))
PLAYER = os.path.join(WIN_BUILD, "diascope.exe")
PACKER = os.path.join(NATIVE_BUILD, "diascope-pack")

SAMPLER_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "frame_sampler.c")

_MSGBOX = re.compile(r'MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"')


def _base_env(prefix, display):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": prefix,
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "WINEDEBUG": "-all,+msgbox",
        "DISPLAY": display,
        "WINEARCH": "win64",
    })
    return env


class Xvfb:
    """A virtual display on the first free number."""

    def __init__(self, width=800, height=600, depth=24):
        self.process, self.display = _start_server(
            ["Xvfb", "-screen", "0", f"{width}x{height}x{depth}", "-nolisten", "tcp", "-noreset"])

    def stop(self):
        _stop_server(self.process)


def _start_server(command, env=None):
    """Starts an X server on the first free display number; (process, ":N")."""
    read_fd, write_fd = os.pipe()
    process = subprocess.Popen(command[:1] + ["-displayfd", str(write_fd)] + command[1:], pass_fds=(write_fd,),
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    if not number:
        process.kill()
        raise RuntimeError(command[0] + " did not start")
    return process, ":" + number


def _stop_server(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class SideBySideMonitors:
    """Monitors side by side, the first the primary: Xephyr with Xinerama nested
    in an Xvfb. (Xvfb alone shows Wine one monitor, or several all at 0,0.)"""

    def __init__(self, sizes):
        self.width = sum(w for w, _ in sizes)
        self.height = max(h for _, h in sizes)
        self.host = Xvfb(self.width + 64, self.height + 64)
        # -retro: the root shows a pattern, never the black of a saver window.
        command = ["Xephyr", "+xinerama", "-extension", "RANDR", "-retro", "-nolisten", "tcp", "-noreset"]
        for w, h in sizes:
            command += ["-screen", f"{w}x{h}"]
        try:
            self.process, self.display = _start_server(command, dict(os.environ, DISPLAY=self.host.display))
        except BaseException:
            self.host.stop()
            raise

    def stop(self):
        _stop_server(self.process)
        self.host.stop()


# What the template holds, kept in its marker: a template of another recipe is
# made anew.
TEMPLATE_RECIPE = "5 wineboot, sserife.fon, unmanaged windows, software frames in the Frames subkey"
# The player's settings key; its subkey of the frames' path values, and the
# per-user value there that keeps smooth shows off the graphics card's path.
SETTINGS_KEY = r"HKCU\Software\Kelvane Software\Lumorra 2"
FRAMES_KEY = SETTINGS_KEY + r"\Frames"
SOFTWARE_FRAMES = "Software"
# Wine's own "MS Sans Serif" (Debian's fonts-wine) has the metrics the dialogs
# were laid out for. Wine does not put it into a new prefix, and the face it
# picks instead is wider and cuts the dialogs' texts.
DIALOG_FONT = "/usr/share/wine/fonts/sserife.fon"


def _template_recipe(prefix=None):
    """The recipe of the template, or of a prefix copied from one."""
    try:
        with open(os.path.join(prefix or TEMPLATE, ".ready")) as f:
            return f.read()
    except OSError:
        return None


def ensure_template():
    """Makes the template prefix once per recipe; later sessions copy it."""
    if _template_recipe() == TEMPLATE_RECIPE:
        return
    if not os.path.exists(DIALOG_FONT):
        raise RuntimeError(DIALOG_FONT + " is missing: scripts/setup.sh installs fonts-wine")
    # Made aside and moved into place, so that no session copies half a template.
    building = "%s.new-%d" % (TEMPLATE, os.getpid())
    shutil.rmtree(building, ignore_errors=True)
    os.makedirs(building)
    xvfb = Xvfb()
    try:
        env = _base_env(building, xvfb.display)
        env["WINEDEBUG"] = "-all"
        subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=300,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # No window manager runs on the test displays: Wine would wait for one
        # (about 2 s) each time a managed window, such as a full-screen one, is
        # hidden. Unmanaged, it places its windows itself.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N",
                        "/f"], env=env, check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Here the card's path runs on Mesa's software renderer inside the
        # saver, at several processor seconds a second: the tests that are
        # about that path take it back (WineSession.card_frames).
        subprocess.run(["wine", "reg", "add", FRAMES_KEY, "/v", SOFTWARE_FRAMES, "/t", "REG_DWORD", "/d", "1",
                        "/f"], env=env, check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120)
    finally:
        xvfb.stop()
    fonts = os.path.join(building, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    shutil.copy(DIALOG_FONT, fonts)
    with open(os.path.join(building, ".ready"), "w") as f:
        f.write(TEMPLATE_RECIPE)
    old = "%s.old-%d" % (TEMPLATE, os.getpid())
    if os.path.isdir(TEMPLATE):
        os.rename(TEMPLATE, old)
    try:
        os.rename(building, TEMPLATE)
    except OSError:
        # Another session put its template in place first.
        if _template_recipe() != TEMPLATE_RECIPE:
            raise
    shutil.rmtree(building, ignore_errors=True)
    shutil.rmtree(old, ignore_errors=True)


def wait_until(condition, timeout, step=0.2):
    """condition()'s first true value within timeout seconds, else its last."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def wait_for(run, pattern, timeout=30):
    """The first match of pattern in what run printed; fails when the program
    ends or the time runs out without one."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        m = re.search(pattern, run.output(), re.M)
        if m:
            return m
        if not run.running():
            m = re.search(pattern, run.output(), re.M)
            if m:
                return m
            raise AssertionError("program ended without %r:\n%s" % (pattern, run.output()))
        time.sleep(0.1)
    raise AssertionError("no %r within %s s:\n%s" % (pattern, timeout, run.output()))


# Wine's trace of a wide text: \\, \", \n, \r and \t, and any other
# character outside printable ASCII as a backslash and four hex digits.
_WIDE_ESCAPE = re.compile(r"\\([0-9a-f]{4}|.)", re.S)
_CONTROL_ESCAPES = {"n": "\n", "r": "\r", "t": "\t"}


def _unescape_wide(m):
    code = m.group(1)
    return chr(int(code, 16)) if len(code) == 4 else _CONTROL_ESCAPES.get(code, code)


def message_boxes(text):
    """The texts of the message boxes a +msgbox trace shows, in order."""
    return [_WIDE_ESCAPE.sub(_unescape_wide, m) for m in _MSGBOX.findall(text)]


class Run:
    """A Windows program started in the background."""

    def __init__(self, session, args, log_path, env=None):
        self.session = session
        self.log_path = log_path
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(["wine"] + list(args), env=env or session.env, cwd=session.prefix,
                                        stdout=self._log, stderr=subprocess.STDOUT)

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("latin-1")

    def message_boxes(self):
        return message_boxes(self.output())

    def wait_for_message_box(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            boxes = self.message_boxes()
            if boxes:
                return boxes
            if self.process.poll() is not None:
                return self.message_boxes()
            time.sleep(0.2)
        raise TimeoutError("no message box within %s s" % timeout)

    def dismiss_message_boxes(self, timeout=30):
        """Presses Return until the program ends: a key sent before the box has the
        focus is lost, so one press is not enough."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < deadline:
            self.session.key("Return")
            try:
                self.process.wait(0.5)
            except subprocess.TimeoutExpired:
                pass
        return self.wait(1)

    def wait(self, timeout=30):
        """The exit code, or raises TimeoutError while the program still runs."""
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("program still running after %s s" % timeout)
        self._log.close()
        return code

    def running(self):
        return self.process.poll() is None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._log.close()


def frame_sampler():
    """The frame sampler's native program, built beside the Windows build when
    it is missing or older than its source."""
    program = os.path.join(WIN_BUILD, "frame_sampler")
    if not os.path.exists(program) or os.path.getmtime(program) < os.path.getmtime(SAMPLER_SOURCE):
        os.makedirs(WIN_BUILD, exist_ok=True)
        # Built aside and moved into place: another test may be starting it.
        building = "%s.new-%d" % (program, os.getpid())
        subprocess.run(["cc", "-O2", "-o", building, SAMPLER_SOURCE, "-lXext", "-lX11", "-lm"], check=True)
        os.replace(building, program)
    return program


# One change of the picture on the screen, as frame_sampler.c prints it: ms
# since the sampling started, a hash of the pixels, the mean brightness
# (0..255) and the fraction of black pixels.
Frame = namedtuple("Frame", "ms hash mean black")


class Frames(list):
    """The changes seen, in order (the first is the picture at the start), with
    the sampler's grabs, seconds and start (on time.monotonic()'s clock)."""

    def __init__(self, frames, grabs, seconds, start):
        super().__init__(frames)
        self.grabs = grabs
        self.seconds = seconds
        self.start = start

    def at_rest(self, ms, since=0):
        """The indices of the pictures from since on that stayed ms or more
        (the last one seen counts when the sampling went on that long)."""
        rests = []
        for i in range(since, len(self)):
            ends = self[i + 1].ms if i + 1 < len(self) else self.seconds * 1000
            if ends - self[i].ms >= ms:
                rests.append(i)
        return rests


def parse_frames(text):
    frames, grabs, seconds, start = [], None, None, None
    for line in text.splitlines():
        summary = re.match(r"# grabs (\d+) seconds ([\d.]+) changes \d+ start ([\d.]+)", line)
        if summary:
            grabs, seconds, start = int(summary.group(1)), float(summary.group(2)), float(summary.group(3))
        elif line:
            ms, digest, mean, black = line.split()
            frames.append(Frame(float(ms), digest, float(mean), float(black)))
    if grabs is None:
        raise RuntimeError("the frame sampler ended without its summary:\n" + text[-2000:])
    return Frames(frames, grabs, seconds, start)


class FrameSampling:
    """The frame sampler running on a display; frames() waits for its end."""

    def __init__(self, env, seconds, region=None, changes=None, step=1, every_ms=0):
        command = [frame_sampler(), "--seconds", str(seconds), "--step", str(step), "--every", str(every_ms)]
        if region:
            command += ["--region", ",".join(str(v) for v in region)]
        if changes:
            command += ["--changes", str(changes)]
        self.seconds = seconds
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def frames(self):
        out, err = self.process.communicate(timeout=self.seconds + 30)
        if self.process.returncode != 0:
            raise RuntimeError("frame sampler failed (%d): %s" % (self.process.returncode, err.decode()))
        return parse_frames(out.decode())

    def end(self):
        """Ends the sampling before its seconds are up; what it saw, as frames()."""
        if self.process.poll() is None:
            self.process.terminate()
        return self.frames()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()


class WineSession:
    """A fresh prefix and display; use as a context manager."""

    def __init__(self, name, width=800, height=600, display=None, prefix=None, keep_prefix=False, monitors=None):
        """display: an X display to use instead of a private Xvfb; prefix: a
        persistent prefix to reuse instead of a fresh copy; monitors: sizes of
        monitors side by side on a private display, instead of one."""
        self.display = display
        self.keep_prefix = keep_prefix or prefix is not None
        self.fresh = prefix is None
        self.name = name
        self.width = width
        self.height = height
        self.prefix = prefix or os.path.join(WINE_DIR, "runs", f"{name}-{os.getpid()}")
        self.monitors = monitors
        self._runs = []
        self._samplings = []

    def __enter__(self):
        ensure_template()
        # A kept prefix copied from a template of an older recipe is copied anew.
        if self.fresh or _template_recipe(self.prefix) != TEMPLATE_RECIPE:
            shutil.rmtree(self.prefix, ignore_errors=True)
            os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
            subprocess.run(["cp", "-a", "--reflink=auto", TEMPLATE, self.prefix], check=True)
        if self.display:
            self.xvfb = None
        elif self.monitors:
            self.xvfb = SideBySideMonitors(self.monitors)
            self.width, self.height = self.xvfb.width, self.xvfb.height
        else:
            self.xvfb = Xvfb(self.width, self.height)
        # On the user's own display a person drives the windows.
        self.display_is_users = self.xvfb is None
        self.env = _base_env(self.prefix, self.display or self.xvfb.display)
        return self

    def __exit__(self, *exc):
        for run in self._runs:
            run.kill()
        for sampling in self._samplings:
            sampling.stop()
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=60)
        if self.xvfb:
            self.xvfb.stop()
        if not self.keep_prefix and not os.environ.get("DIASCOPE_KEEP_PREFIX"):
            shutil.rmtree(self.prefix, ignore_errors=True)
        return False

    # Files -------------------------------------------------------------
    def host_path(self, windows_path):
        """The Linux path of a C: path inside this prefix."""
        assert windows_path[:3].upper() == "C:\\"
        return os.path.join(self.prefix, "drive_c", *windows_path[3:].split("\\"))

    def install(self, source, windows_path):
        """Copies a file into the prefix; returns the Windows path."""
        target = self.host_path(windows_path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
        return windows_path

    def install_saver(self, packed):
        """Installs a packed file as C:\\savers\\NAME.scr, NAME its file's name:
        a saver's first run keeps its show's settings under its name, so each
        show needs a name of its own."""
        name = os.path.splitext(os.path.basename(packed))[0]
        return self.install(packed, "C:\\savers\\%s.scr" % name)

    # Programs ----------------------------------------------------------
    def start(self, *args, traced=False):
        """traced: the program's debug trace lines (OutputDebugString) are in its output too."""
        log = os.path.join(self.prefix, f"run-{len(self._runs)}.log")
        env = dict(self.env, WINEDEBUG=self.env["WINEDEBUG"] + ",+debugstr") if traced else None
        run = Run(self, args, log, env)
        self._runs.append(run)
        return run

    def run(self, *args, timeout=60):
        """Runs to the end; returns (exit code, output)."""
        run = self.start(*args)
        code = run.wait(timeout)
        return code, run.output()

    def wine(self, *args, timeout=60):
        return subprocess.run(["wine"] + list(args), env=self.env, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode("latin-1")

    # Registry ----------------------------------------------------------
    def reg_query(self, key, value):
        """(type, data) of a registry value, or None when it is missing."""
        out = self.wine("reg", "query", key, "/v", value)
        for line in out.splitlines():
            # reg separates name, type and data by four blanks; names may hold blanks.
            parts = re.split(r" {4}", line.strip())
            if len(parts) >= 2 and parts[0] == value and parts[1].startswith("REG_"):
                return parts[1], parts[2] if len(parts) > 2 else ""
        return None

    def reg_add(self, key, value, reg_type, data):
        for attempt in range(3):
            out = self.wine("reg", "add", key, "/v", value, "/t", reg_type, "/d", data, "/f")
            if "successfully" in out:
                return
            # Seen once on a loaded machine: Wine failed to start its own reg.exe.
            if "could not be started" not in out:
                break
            time.sleep(1)
        raise RuntimeError("reg add failed: " + out)

    def software_frames(self, forced):
        """Sets (the prefix's default) or clears the value that keeps smooth
        shows on the software path."""
        if forced:
            self.reg_add(FRAMES_KEY, SOFTWARE_FRAMES, "REG_DWORD", "1")
        else:
            self.wine("reg", "delete", FRAMES_KEY, "/v", SOFTWARE_FRAMES, "/f")

    @contextlib.contextmanager
    def card_frames(self):
        """Smooth shows started inside draw through the graphics card's path."""
        self.software_frames(False)
        try:
            yield
        finally:
            self.software_frames(True)

    # Display -----------------------------------------------------------
    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, timeout=30,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()

    def find_window(self, title, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self.xdotool("search", "--name", "^" + re.escape(title) + "$").split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        raise TimeoutError("no window named %r" % title)

    def key(self, *keys):
        self.xdotool("key", *keys)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True, timeout=30)
        return path

    def screen(self):
        """The whole screen now, as a Screen of RGB pixels."""
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=self.env, check=True,
                             timeout=30, stdout=subprocess.PIPE).stdout
        return Screen(raw, self.width, self.height)

    def start_sampling(self, seconds, region=None, **options):
        """Starts counting the pictures on this display (region: x, y, width,
        height; default the whole screen) while the test goes on. A whole
        1920x1080 screen is grabbed fast enough to see 60 changes a second;
        a whole 3840x2160 one misses some at 60: watch a band across it."""
        sampling = FrameSampling(self.env, seconds, region, **options)
        self._samplings.append(sampling)
        return sampling

    def sample_frames(self, seconds, region=None, **options):
        """The changes of the picture on this display over the next seconds."""
        return self.start_sampling(seconds, region, **options).frames()

    def mouse_to(self, x, y):
        self.xdotool("mousemove", str(x), str(y))

    def click(self, x=None, y=None):
        if x is not None:
            self.mouse_to(x, y)
        self.xdotool("click", "1")


class Screen:
    """A screenshot's pixels: screen[x, y] is an (r, g, b) tuple."""

    def __init__(self, raw, width, height):
        if len(raw) != width * height * 3:
            raise RuntimeError("screenshot of %d bytes is not %dx%d" % (len(raw), width, height))
        self.raw = raw
        self.width = width
        self.height = height

    def save(self, path):
        subprocess.run(["convert", "-size", "%dx%d" % (self.width, self.height), "-depth", "8", "rgb:-", path],
                       input=self.raw, check=True, timeout=60)

    def __getitem__(self, point):
        x, y = point
        at = (y * self.width + x) * 3
        return tuple(self.raw[at:at + 3])
