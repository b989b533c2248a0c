"""The installer: a packed *.exe shows the Setup dialog, installs itself into
the prefix's Windows directory (or, where that directory is read-only, into
the account's own folder) and uninstalls it again, and drives a test Display
control panel library that records every call.

Needs from the Windows build (DIASCOPE_WIN_BUILD, default build/win64) the
player, setup_probe.exe, manifest_resource.exe, desk_cpl.dll and
desk_cpl_no_install.dll. Run:
    python3 -m unittest tests/wine/test_installer.py -v
"""
import contextlib
import os
import pwd
import re
import shutil
import subprocess
import sys
import time
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import PLAYER, WIN_BUILD, WINE_DIR, WineSession, wait_until  # noqa: E402
from payload_files import make_picture, pack  # noqa: E402

PROBE = os.path.join(WIN_BUILD, "setup_probe.exe")
MANIFEST = os.path.join(WIN_BUILD, "manifest_resource.exe")
DESK_CPL = os.path.join(WIN_BUILD, "desk_cpl.dll")
DESK_CPL_NO_INSTALL = os.path.join(WIN_BUILD, "desk_cpl_no_install.dll")
KEY = r"HKCU\Software\Kelvane Software\Lumorra 2"
CAPTION = "Install / Uninstall"
TITLE_IMAGE, NAME_LBL, NAME_BOX, INSTALL_BTN, UNINSTALL_BTN, CANCEL_BTN = range(100, 106)
RED = (255, 0, 0)
MB_YESNO, MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION = 0x4, 0x10, 0x30, 0x40
IDOK, IDYES, IDNO = 1, 6, 7
# Wine's relay trace of each MessageBoxA call: owner, text, caption, style.
_BOX_CALL = re.compile(r'Call user32\.MessageBoxA\(([0-9a-f]+),[0-9a-f]+ "(?:[^"\\]|\\.)*"(?:\.\.\.)?,'
                       r'[0-9a-f]+ "((?:[^"\\]|\\.)*)",([0-9a-f]+)\)')


def done_text(name):
    return (name + " has been installed. You can now select\n"
            "this screen saver from the Control Panel.  Click:\n"
            " Start | Settings | Control Panel | Display | Screen Saver")


def question_text(name):
    return (name + " has been installed. To select this or any\n"
            "other screen saver, use the Display Control Panel.  Click:\n"
            " Start | Settings | Control Panel | Display | Screen Saver\n\n"
            "Open the Display Control Panel now?")


# Each box as (text, caption, style).
def done_box(name):
    return done_text(name), "Success", MB_ICONINFORMATION


def question_box(name):
    return question_text(name), "Success", MB_ICONINFORMATION | MB_YESNO


def error_box(text):
    return text, "Error", MB_ICONERROR


def cannot_install_box(text):
    return text, "Cannot Install", MB_ICONERROR


def cannot_uninstall_box(text):
    return text, "Cannot Uninstall", MB_ICONWARNING


REMOVED_BOX = ("Screen saver removed.", "Success", MB_ICONINFORMATION)
REFUSED_BOX = cannot_install_box("You are not allowed to write to the Windows folder.\n"
                                 "Run the installer as an administrator.")
NOT_FOUND_BOX = cannot_uninstall_box("Screen saver not found.")
MB_ICONQUESTION = 0x20
DESKTOP = r"HKCU\Control Panel\Desktop"
# Wine keeps each account's profile under the Unix user's name.
PER_USER_FOLDER = "C:\\users\\%s\\AppData\\Local\\Diascope\\Screen Savers" % pwd.getpwuid(os.getuid()).pw_name


def per_user_question_box(name):
    return ("Screen savers in the Windows folder serve every account of this\n"
            "computer, and only an administrator can put them there.\n\n"
            "Install %s for this account only, in the folder\n%s?" % (name, PER_USER_FOLDER),
            "Install for This Account", MB_ICONQUESTION | MB_YESNO)


class Dialog:
    """A running installer and its dialog as setup_probe.exe describes it."""

    def __init__(self, session, exe):
        self.session = session
        self.run = session.start(exe)
        self.describe()
        # Without a window manager a click gives the window the X input focus;
        # the dialog then gives the keyboard back to its focused control.
        self.click_at(self.client[0] - 3, self.client[1] - 3)

    def describe(self):
        code, out = self.session.run(PROBE, timeout=60)
        if code != 0:
            raise AssertionError("no dialog:\n" + out + self.run.output())
        self.origin = tuple(map(int, re.search(r"^ORIGIN (-?\d+) (-?\d+)", out, re.M).groups()))
        self.client = tuple(map(int, re.search(r"^CLIENT (\d+) (\d+)", out, re.M).groups()))
        self.window = tuple(map(int, re.search(r"^WINDOW (\S+) (\S+) (\S+) (\S+)", out, re.M).groups()))
        self.screen = tuple(map(int, re.search(r"^SCREEN (\d+) (\d+)", out, re.M).groups()))
        self.focus = int(re.search(r"^FOCUS (-?\d+)", out, re.M).group(1))
        self.controls = {}
        for m in re.finditer(r"^CONTROL (\d+) (\d) (-?\d+) (-?\d+) (\d+) (\d+) (\d+)\|(.*?)\r?$", out, re.M):
            self.controls[int(m.group(1))] = {
                "visible": m.group(2) == "1", "rect": tuple(map(int, m.group(3, 4, 5, 6))),
                "limit": int(m.group(7)), "text": m.group(8)}
        return self

    def click_at(self, x, y):
        self.session.xdotool("mousemove", str(self.origin[0] + x), str(self.origin[1] + y), "click", "1")
        time.sleep(0.3)

    def click(self, control):
        left, top, width, height = self.controls[control]["rect"]
        self.click_at(left + width // 2, top + height // 2)

    def enter_name(self, name):
        self.click(NAME_BOX)
        self.session.key("End")
        for _ in range(40):
            self.session.key("BackSpace")
        self.session.xdotool("type", "--delay", "30", name)
        time.sleep(0.3)

    def box(self, caption):
        """(text, caption, style) of each box so far, once the box with `caption`
        is up; every one is owned by the dialog."""
        self.session.find_window(caption)
        # The trace lines are written as the box is made, before its window shows.
        output = self.run.output()
        calls = _BOX_CALL.findall(output)
        texts = self.run.message_boxes()
        if len(calls) != len(texts):
            raise AssertionError("%d boxes traced, %d shown:\n%s" % (len(calls), len(texts), output))
        for owner, box_caption, _ in calls:
            if int(owner, 16) == 0:
                raise AssertionError("box %r has no owner" % box_caption)
        return [(text, box_caption, int(style, 16)) for text, (_, box_caption, style) in zip(texts, calls)]

    def answer(self, button=IDOK):
        """Clicks the box's button from inside Wine and waits for the box to go.
        A key sent through X is lost when the box lacks the X focus, and one
        sent again after a slow close reaches the dialog instead."""
        code, out = self.session.run(PROBE, "press", str(button), timeout=60)
        if code != 0:
            raise AssertionError("no box to answer:\n" + out)
        caption = re.search(r"^PRESSED (.*?)\r?$", out, re.M).group(1)
        pattern = "^%s$" % re.escape(caption)
        if not wait_until(lambda: not self.run.running() or not self.session.xdotool("search", "--name", pattern),
                          30):
            raise AssertionError("box still up")

    def wait_focus(self, control):
        """The control with the focus once it is `control`, else the last seen.
        The dialog moves the focus only when the box's call has returned, after
        its window has gone: a look at once may come before that."""
        return wait_until(lambda: self.describe().focus == control and control, 15) or self.focus


def pixel(png, x, y):
    out = subprocess.run(["convert", png, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         check=True, stdout=subprocess.PIPE).stdout.decode()
    return tuple(int(v) for v in re.search(r"\((\d+),(\d+),(\d+)", out).groups())


def slide():
    return make_picture("inst-slide.bmp", "xc:blue", "16x16")


def trace_message_boxes(session):
    """Each box's owner and style come from Wine's relay trace of this one call,
    which `Dialog.box` reads."""
    session.wine("reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/d", "user32.MessageBoxA", "/f")
    session.env["WINEDEBUG"] = "-all,+msgbox,+relay"


class InstallerTestCase(unittest.TestCase):
    ENV = {}  # more environment for every Windows program of the class

    @classmethod
    def setUpClass(cls):
        for needed in (PLAYER, PROBE, MANIFEST, DESK_CPL, DESK_CPL_NO_INSTALL):
            if not os.path.exists(needed):
                raise unittest.SkipTest(needed + " is not built")
        cls.session = WineSession(cls.__name__.lower()).__enter__()
        cls.session.env.update(cls.ENV)
        trace_message_boxes(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def installer(self, packed, windows_path):
        return self.session.install(packed, windows_path)

    def saver_file(self, name):
        return self.session.host_path("C:\\windows\\%s.scr" % name)

    def tearDown(self):
        for run in self.session._runs:
            run.kill()

    def set_value(self, name):
        self.session.reg_add(KEY, name, "REG_BINARY", "00" * 24)

    def value(self, name):
        return self.session.reg_query(KEY, name)

    @contextlib.contextmanager
    def read_only_windows(self):
        """The Windows directory as a standard user meets it. Root writes
        through file modes, so it is mounted read-only; Wine then reports
        access denied."""
        windows = self.session.host_path("C:\\windows")
        if subprocess.run(["mount", "--bind", windows, windows], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("cannot mount here")
        try:
            if subprocess.run(["mount", "-o", "remount,ro,bind", windows, windows]).returncode != 0:
                self.skipTest("cannot mount read-only here")
            yield
        finally:
            self.unmount(windows)

    def unmount(self, path):
        """Unmounts once Wine's server, which may hold files of the folder open,
        has ended; lazily when it is still busy, so no mount outlives the test."""
        for run in self.session._runs:
            run.kill()
        subprocess.run(["wineserver", "-k"], env=self.session.env, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.session.env, timeout=60)
        if subprocess.run(["umount", path]).returncode != 0:
            subprocess.run(["umount", "--lazy", path], check=True)
        with open("/proc/self/mounts") as f:
            self.assertNotIn(path, [line.split()[1] for line in f], "still mounted")


class StandInControlPanel:
    """A desk.cpl in the prefix's system folder that logs each call."""

    def configure(self, library=DESK_CPL, count=1, init=1):
        shutil.copyfile(library, self.system_cpl())
        os.makedirs(self.session.host_path("C:\\cpl-test"), exist_ok=True)
        with open(self.session.host_path("C:\\cpl-test\\config.txt"), "w") as f:
            f.write("count %d\ninit %d\n" % (count, init))

    def system_cpl(self):
        return self.session.host_path("C:\\windows\\system32\\desk.cpl")

    def calls(self):
        log = self.session.host_path("C:\\cpl-test\\log.txt")
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return [line.rstrip("\n") for line in f]


class SetupDialogTest(InstallerTestCase):
    def test_title_picture_name_and_focus(self):
        title = make_picture("inst-title.bmp", "xc:red", "100x20")
        exe = self.installer(pack("inst-dialog.exe", [slide()], "-n", "Sample Show", "-t", title),
                             "C:\\inst\\Sample Show.ExE")
        d = Dialog(self.session, exe)
        c = d.controls
        self.assertEqual(d.client, (265, 141 - 29))
        self.assertEqual((c[TITLE_IMAGE]["visible"], c[TITLE_IMAGE]["rect"]), (True, (8, 8, 249, 25)))
        self.assertEqual(c[NAME_LBL]["rect"], (8, 45, 106, 13))
        self.assertEqual(c[NAME_LBL]["text"], "Screen Saver's Name:")
        self.assertEqual((c[NAME_BOX]["rect"], c[NAME_BOX]["text"], c[NAME_BOX]["limit"]),
                         ((120, 42, 137, 21), "Sample Show", 25))
        for control, left, text in ((INSTALL_BTN, 8, "Install"), (UNINSTALL_BTN, 96, "Uninstall"),
                                    (CANCEL_BTN, 184, "Cancel")):
            self.assertEqual((c[control]["rect"], c[control]["text"]), ((left, 79, 75, 25), text))
        self.assertEqual(d.focus, INSTALL_BTN)
        # Centred on the screen.
        width, height = d.window[2] - d.window[0], d.window[3] - d.window[1]
        self.assertEqual((d.window[0], d.window[1]), ((800 - width) // 2, (600 - height) // 2))
        # The picture at its own size in the middle of the image area.
        shot = self.session.screenshot(os.path.join(self.session.prefix, "dialog.png"))
        x0, y0 = d.origin[0] + 8 + (249 - 100) // 2, d.origin[1] + 8 + (25 - 20) // 2
        self.assertEqual(pixel(shot, x0, y0), RED)
        self.assertEqual(pixel(shot, x0 + 99, y0 + 19), RED)
        self.assertNotEqual(pixel(shot, x0 - 1, y0), RED)
        self.assertNotEqual(pixel(shot, x0 + 100, y0 + 19), RED)
        # Esc is Cancel: the dialog closes, nothing is shown or written.
        self.session.key("Escape")
        self.assertEqual(d.run.wait(15), 0)
        self.assertEqual(d.run.message_boxes(), [])
        self.assertFalse(os.path.exists(self.saver_file("Sample Show")))

    def test_no_title_no_name_and_a_large_title(self):
        exe = self.installer(pack("inst-bare.exe", [slide()]), "C:\\inst\\bare.exe")
        d = Dialog(self.session, exe)
        self.assertFalse(d.controls[TITLE_IMAGE]["visible"])
        self.assertEqual(d.client, (265, 141 - 62))
        self.assertEqual(d.controls[NAME_BOX]["rect"], (120, 9, 137, 21))
        self.assertEqual(d.controls[INSTALL_BTN]["rect"], (8, 46, 75, 25))
        self.assertEqual((d.controls[NAME_BOX]["text"], d.focus), ("", NAME_BOX))
        self.session.key("Escape")
        self.assertEqual(d.run.wait(15), 0)

        big = make_picture("inst-big.bmp", "xc:red", "400x100")
        exe = self.installer(pack("inst-big.exe", [slide()], "-n", "Big", "-t", big), "C:\\inst\\big.exe")
        d = Dialog(self.session, exe)
        self.assertEqual(d.client, (265 + 151, 141 + 46))
        self.assertEqual(d.controls[TITLE_IMAGE]["rect"], (8, 8, 400, 100))
        self.assertEqual(d.controls[NAME_BOX]["rect"], (120, 117, 288, 21))
        self.assertEqual(d.controls[CANCEL_BTN]["rect"], (184 + 75, 108 + 46, 75, 25))
        d.run.kill()

    def test_tab_order_default_and_cancel_buttons(self):
        exe = self.installer(pack("inst-tabs.exe", [slide()], "-n", "Tabs"), "C:\\inst\\tabs.exe")
        d = Dialog(self.session, exe)
        d.click(NAME_BOX)
        self.assertEqual(d.wait_focus(NAME_BOX), NAME_BOX)
        for key, control in (("Tab", INSTALL_BTN), ("Tab", UNINSTALL_BTN), ("Tab", CANCEL_BTN), ("Tab", NAME_BOX),
                             ("shift+Tab", CANCEL_BTN), ("shift+Tab", UNINSTALL_BTN)):
            self.session.key(key)
            self.assertEqual(d.wait_focus(control), control, "after " + key)
        # Esc in the name box is Cancel: nothing shown or written.
        d.click(NAME_BOX)
        self.assertEqual(d.wait_focus(NAME_BOX), NAME_BOX)
        self.session.key("Escape")
        self.assertEqual(d.run.wait(15), 0)
        self.assertEqual(d.run.message_boxes(), [])
        # Enter in the name box is Install, the default button.
        d = Dialog(self.session, exe)
        d.click(NAME_BOX)
        self.assertEqual(d.wait_focus(NAME_BOX), NAME_BOX)
        self.session.key("Return")
        self.assertEqual(d.box("Success"), [done_box("Tabs")])
        d.answer()
        self.assertEqual(d.run.wait(15), 0)
        self.assertTrue(os.path.exists(self.saver_file("Tabs")))

    def test_manifest_runs_as_invoker_on_supported_systems_aware_of_each_monitors_dpi(self):
        code, out = self.session.run(MANIFEST, self.session.install(PLAYER, "C:\\inst\\player.exe"))
        self.assertEqual(code, 0, out)
        # Without the lines of Wine's trace, which share the output.
        out = "\n".join(line for line in out.splitlines() if not re.match(r"[0-9a-f]{4}:", line))
        root = ET.fromstring(out.strip().encode("latin-1"))
        ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
              "c": "urn:schemas-microsoft-com:compatibility.v1"}
        levels = root.findall("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", ns)
        self.assertEqual([(e.get("level"), e.get("uiAccess")) for e in levels], [("asInvoker", "false")])
        systems = {e.get("Id") for e in root.findall("c:compatibility/c:application/c:supportedOS", ns)}
        self.assertIn("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", systems)  # Windows 10 and 11
        self.assertIn("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", systems)  # Windows 7
        settings = "v3:application/v3:windowsSettings/"
        aware = root.findall(settings + "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware", ns)
        awareness = root.findall(settings + "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness", ns)
        self.assertEqual([e.text for e in aware], ["true/pm"])
        self.assertEqual([e.text for e in awareness], ["PerMonitorV2, PerMonitor"])


class InstallUninstallTest(InstallerTestCase):
    """No desk.cpl in the prefix, as in Wine: the plain text after a copy."""

    NAME = "Sample Show"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.packed = pack("inst-sample.exe", [slide()], "-n", cls.NAME)
        cls.exe = cls.session.install(cls.packed, "C:\\inst\\Sample Show.exe")

    def setUp(self):
        self.windows_before = sorted(os.listdir(self.session.host_path("C:\\windows")))

    def test_install_twice_then_uninstall_twice(self):
        target = self.saver_file(self.NAME)
        value = self.NAME.upper()  # the value is named after the file, in capitals

        def install():
            self.set_value(value)
            d = Dialog(self.session, self.exe)
            self.session.key("Return")
            self.assertEqual(d.box("Success"), [done_box(self.NAME)])
            with open(target, "rb") as f, open(self.packed, "rb") as g:
                self.assertTrue(f.read() == g.read(), "not a byte-for-byte copy")
            self.assertIsNone(self.value(value))
            d.answer()
            self.assertEqual(d.run.wait(15), 0)

        install()

        # Again: refused, nothing changes, focus on Cancel.
        self.set_value(value)
        before = os.stat(target).st_mtime_ns
        d = Dialog(self.session, self.exe)
        self.session.key("Return")
        exists = cannot_install_box("A screen saver by that name already exists.")
        self.assertEqual(d.box("Cannot Install"), [exists])
        d.answer()
        self.assertTrue(d.run.running())
        self.assertEqual(d.wait_focus(CANCEL_BTN), CANCEL_BTN)
        self.assertIsNotNone(self.value(value))
        self.assertEqual(os.stat(target).st_mtime_ns, before)

        # The account's screen saver is another file: it stays chosen.
        self.session.reg_add(DESKTOP, "SCRNSAVE.EXE", "REG_SZ", self.exe)
        d.click(UNINSTALL_BTN)
        self.assertEqual(d.box("Success"), [exists, REMOVED_BOX])
        self.assertFalse(os.path.exists(target))
        self.assertIsNone(self.value(value))
        self.assertEqual(self.session.reg_query(DESKTOP, "SCRNSAVE.EXE"), ("REG_SZ", self.exe))
        d.answer()
        self.assertEqual(d.run.wait(15), 0)

        self.set_value(value)
        d = Dialog(self.session, self.exe)
        d.click(UNINSTALL_BTN)
        self.assertEqual(d.box("Cannot Uninstall"), [NOT_FOUND_BOX])
        d.answer()
        self.assertTrue(d.run.running())
        self.assertEqual(d.wait_focus(CANCEL_BTN), CANCEL_BTN)
        self.assertIsNotNone(self.value(value))
        self.session.key("Return")  # Cancel has the focus
        self.assertEqual(d.run.wait(15), 0)

        # Installing again after the uninstall copies the file anew.
        install()

    def test_blanks_around_the_name_and_a_broken_rule(self):
        d = Dialog(self.session, self.exe)
        d.enter_name("a.b/c")
        self.session.key("Return")
        self.assertEqual(d.box("Error"), [error_box('Name cannot contain a "/".')])
        d.answer()
        self.assertTrue(d.run.running())
        # A device name, blanks trimmed: refused before anything is written.
        d.enter_name("nul ")
        self.session.key("Return")
        self.assertEqual(d.box("Error")[-1], error_box('Name cannot be "nul": Windows keeps it for a device.'))
        d.answer()
        self.assertTrue(d.run.running())
        self.assertEqual(sorted(os.listdir(self.session.host_path("C:\\windows"))), self.windows_before)
        d.enter_name("  Spaced Out  ")
        self.session.key("Return")
        self.assertEqual(d.box("Success")[-1], done_box("Spaced Out"))
        self.assertTrue(os.path.exists(self.saver_file("Spaced Out")))
        d.answer()
        self.assertEqual(d.run.wait(15), 0)

        d = Dialog(self.session, self.exe)
        d.enter_name(" Spaced Out ")
        d.click(UNINSTALL_BTN)
        self.assertEqual(d.box("Success"), [REMOVED_BOX])
        self.assertFalse(os.path.exists(self.saver_file("Spaced Out")))
        d.answer()

class PerUserInstallTest(InstallerTestCase, StandInControlPanel):
    """A standard user: the Windows directory cannot be written, so the
    installer offers the account's own folder."""

    NAME = "Own Show"

    def test_install_for_this_account_then_uninstall(self):
        packed = pack("inst-own.exe", [slide()], "-n", self.NAME)
        exe = self.session.install(packed, "C:\\inst\\own.exe")
        target = PER_USER_FOLDER + "\\" + self.NAME + ".scr"
        value = self.NAME.upper()
        asked = per_user_question_box(self.NAME)
        exists = cannot_install_box("A screen saver by that name already exists in the folder\n" + PER_USER_FOLDER)
        self.configure()
        with self.read_only_windows():
            # No: today's refusal, and nothing is written anywhere.
            self.set_value(value)
            d = Dialog(self.session, exe)
            self.session.key("Return")
            self.assertEqual(d.box(asked[1]), [asked])
            d.answer(IDNO)
            self.assertEqual(d.box("Cannot Install"), [asked, REFUSED_BOX])
            d.answer()
            self.assertEqual(d.wait_focus(CANCEL_BTN), CANCEL_BTN)
            self.assertFalse(os.path.exists(self.session.host_path(PER_USER_FOLDER)))
            self.assertFalse(os.path.exists(self.saver_file(self.NAME)))
            self.assertIsNotNone(self.value(value))

            # Yes: a whole copy in the account's folder, its value gone before
            # the control panel is offered, which is then handed that path.
            d.click(INSTALL_BTN)
            d.answer(IDYES)
            self.assertEqual(d.box("Success"), [asked, REFUSED_BOX, asked, question_box(self.NAME)])
            with open(self.session.host_path(target), "rb") as f, open(packed, "rb") as g:
                self.assertTrue(f.read() == g.read(), "not a byte-for-byte copy")
            self.assertIsNone(self.value(value))
            d.answer(IDYES)
            self.assertEqual(d.run.wait(15), 0)
            installs = [c for c in self.calls() if c.startswith("INSTALL ")]
            self.assertEqual(installs, ["INSTALL [%s] 0 %s 0" % (CAPTION, target)])

            # The same name again: refused in that folder, nothing changes.
            self.set_value(value)
            before = os.stat(self.session.host_path(target)).st_mtime_ns
            d = Dialog(self.session, exe)
            self.session.key("Return")
            d.answer(IDYES)
            self.assertEqual(d.box("Cannot Install"), [asked, exists])
            d.answer()
            self.assertEqual(d.wait_focus(CANCEL_BTN), CANCEL_BTN)
            self.assertIsNotNone(self.value(value))
            self.assertEqual(os.stat(self.session.host_path(target)).st_mtime_ns, before)

            # Uninstall finds no copy in the Windows folder and removes the
            # account's, its value, and the choice of it as the account's
            # screen saver, however that spells the path.
            code, out = self.session.run(PROBE, "short", target)
            short = re.search(r"^SHORT (.*?)\r?$", out, re.M).group(1)
            self.assertNotEqual(short.lower(), target.lower())
            self.session.reg_add(DESKTOP, "SCRNSAVE.EXE", "REG_SZ", short)
            d.click(UNINSTALL_BTN)
            removed = ("Screen saver removed from the folder\n" + PER_USER_FOLDER, "Success", MB_ICONINFORMATION)
            self.assertEqual(d.box("Success"), [asked, exists, removed])
            self.assertFalse(os.path.exists(self.session.host_path(target)))
            self.assertIsNone(self.value(value))
            self.assertIsNone(self.session.reg_query(DESKTOP, "SCRNSAVE.EXE"))
            d.answer()
            self.assertEqual(d.run.wait(15), 0)

            # No copy anywhere: today's text, the value kept.
            self.set_value(value)
            d = Dialog(self.session, exe)
            d.click(UNINSTALL_BTN)
            self.assertEqual(d.box("Cannot Uninstall"), [NOT_FOUND_BOX])
            d.answer()
            self.assertEqual(d.wait_focus(CANCEL_BTN), CANCEL_BTN)
            self.assertIsNotNone(self.value(value))

    def test_a_name_taken_in_the_windows_folder_is_not_offered_again(self):
        exe = self.session.install(pack("inst-taken.exe", [slide()], "-n", "Taken"), "C:\\inst\\taken.exe")
        self.session.install(slide(), "C:\\windows\\Taken.scr")
        with self.read_only_windows():
            d = Dialog(self.session, exe)
            self.session.key("Return")
            self.assertEqual(d.box("Cannot Install"),
                             [cannot_install_box("A screen saver by that name already exists.")])
            d.answer()
            self.assertFalse(os.path.exists(self.session.host_path(PER_USER_FOLDER + "\\Taken.scr")))


class DoubleByteNameTest(InstallerTestCase):
    """A Japanese system (ANSI code page 932): a letter whose second byte is
    "\\" is part of the name, not a refused character."""

    LOCALES = os.path.join(WINE_DIR, "locales")
    ENV = {"LANG": "ja_JP.UTF-8", "LOCPATH": LOCALES}
    NAME = "\x83\x5c\x95\x5c Show"  # two letters, each ending in 0x5C

    @classmethod
    def setUpClass(cls):
        # Wine takes its code page from the C library's locale, which this
        # machine may lack: it is made here.
        os.makedirs(cls.LOCALES, exist_ok=True)
        made = subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(cls.LOCALES, "ja_JP.UTF-8")],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        if made not in (0, 1) or not os.path.isdir(os.path.join(cls.LOCALES, "ja_JP.UTF-8")):
            raise unittest.SkipTest("no Japanese locale here")
        super().setUpClass()

    def test_install_and_uninstall(self):
        packed = pack("inst-dbcs.exe", [slide()], "--codepage", "932", "-n",
                      self.NAME.encode("latin-1").decode("cp932"))
        exe = self.session.install(packed, "C:\\inst\\dbcs.exe")
        target = self.saver_file(self.NAME.encode("latin-1").decode("cp932"))
        d = Dialog(self.session, exe)
        self.session.key("Return")
        self.assertEqual([box[1:] for box in d.box("Success")], [("Success", MB_ICONINFORMATION)])
        self.assertTrue(os.path.exists(target), os.listdir(os.path.dirname(target)))
        d.answer()
        self.assertEqual(d.run.wait(15), 0)
        d = Dialog(self.session, exe)
        d.click(UNINSTALL_BTN)
        self.assertEqual(d.box("Success"), [REMOVED_BOX])
        self.assertFalse(os.path.exists(target))
        d.answer()

    def test_the_folder_for_this_account_is_its_own_not_cut_from_the_name(self):
        # Cut at the path's last "\\" byte, the folder would end inside the
        # second letter: the question would name it and a stray folder be made.
        name = self.NAME.encode("latin-1").decode("cp932")
        exe = self.session.install(pack("inst-dbcs-own.exe", [slide()], "--codepage", "932", "-n", name),
                                   "C:\\inst\\dbcs-own.exe")
        folder = self.session.host_path(PER_USER_FOLDER)
        asked = per_user_question_box(name)
        with self.read_only_windows():
            d = Dialog(self.session, exe)
            self.session.key("Return")
            self.assertEqual(d.box(asked[1]), [asked])
            d.answer(IDYES)
            self.assertEqual(d.box("Success"), [asked, done_box(name)])
            self.assertEqual(os.listdir(os.path.dirname(folder)), ["Screen Savers"])
            self.assertEqual(os.listdir(folder), [name + ".scr"])
            d.answer()
            self.assertEqual(d.run.wait(15), 0)
            d = Dialog(self.session, exe)
            d.click(UNINSTALL_BTN)
            removed = ("Screen saver removed from the folder\n" + PER_USER_FOLDER, "Success", MB_ICONINFORMATION)
            self.assertEqual(d.box("Success"), [removed])
            self.assertEqual(os.listdir(folder), [])
            d.answer()


class ControlPanelTest(InstallerTestCase, StandInControlPanel):
    """The applet protocol against a desk.cpl that logs each call."""

    NAME = "Cpl Show"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.exe = cls.session.install(pack("inst-cpl.exe", [slide()], "-n", cls.NAME), "C:\\inst\\cpl.exe")

    def setUp(self):
        shutil.rmtree(self.session.host_path("C:\\cpl-test"), ignore_errors=True)
        for path in (self.saver_file(self.NAME), self.system_cpl(), self.session.host_path("C:\\inst\\desk.cpl")):
            if os.path.exists(path):
                os.remove(path)

    def install(self, answer=IDOK):
        """The boxes shown; self.calls_at_box is the library's log while the box was up."""
        d = Dialog(self.session, self.exe)
        self.session.key("Return")
        boxes = d.box("Success")
        self.calls_at_box = self.calls()
        d.answer(answer)
        self.assertEqual(d.run.wait(15), 0)
        self.assertTrue(os.path.exists(self.saver_file(self.NAME)))
        return boxes

    def expected(self, count, inquired, yes):
        calls = ["ATTACH C:\\windows\\system32\\desk.cpl", "CPL 1 [%s] 0 0" % CAPTION, "CPL 2 [%s] 0 0" % CAPTION]
        for i in range(inquired):
            calls += [r"CPL 3 \[%s\] %d [0-9a-f]+" % (re.escape(CAPTION), i),
                      r"CPL 8 \[%s\] %d [0-9a-f]+" % (re.escape(CAPTION), i),
                      "NEWINQUIRE %d size 252" % i]  # the byte-packed NEWCPLINFOA of a 64-bit program
        if yes:
            calls.append("INSTALL [%s] 0 C:\\windows\\%s.scr 0" % (CAPTION, self.NAME))
        calls += ["CPL 6 [%s] %d 5eed%012x" % (CAPTION, i, i) for i in range(inquired)]
        calls.append("CPL 7 [%s] 0 0" % CAPTION)
        calls.append("DETACH freed")
        return calls

    def assert_calls(self, expected):
        # The question is asked with the library loaded, freed only after CPL_EXIT.
        self.assertNotIn("DETACH freed", self.calls_at_box)
        calls = self.calls()
        self.assertEqual(len(calls), len(expected), "\n".join(calls))
        for got, want in zip(calls, expected):
            if want.startswith("CPL 3 \\") or want.startswith("CPL 8 \\"):
                self.assertRegex(got, "^" + want + "$")
            else:
                self.assertEqual(got.lower(), want.lower())
        # Each applet has its own records.
        for msg in ("3", "8"):
            addresses = [c.split()[-1] for c in calls if c.startswith("CPL %s " % msg)]
            self.assertEqual(len(set(addresses)), len(addresses))

    def test_three_applets_and_yes(self):
        self.configure(count=3)
        self.assertEqual(self.install(IDYES), [question_box(self.NAME)])
        self.assert_calls(self.expected(3, 3, yes=True))

    def test_twenty_five_applets_are_cut_to_twenty_and_no(self):
        self.configure(count=25)
        self.assertEqual(self.install(IDNO), [question_box(self.NAME)])
        self.assert_calls(self.expected(25, 20, yes=False))

    def test_no_applets_still_asks_and_exits(self):
        self.configure(count=0)
        self.assertEqual(self.install(IDYES), [question_box(self.NAME)])
        self.assert_calls(self.expected(0, 0, yes=True))

    def test_refused_init_gives_the_plain_text(self):
        self.configure(count=3, init=0)
        self.assertEqual(self.install(), [done_box(self.NAME)])
        # Freed before the plain text shows.
        calls = ["ATTACH C:\\windows\\system32\\desk.cpl", "CPL 1 [%s] 0 0" % CAPTION, "DETACH freed"]
        self.assertEqual((self.calls_at_box, self.calls()), (calls, calls))

    def test_missing_install_export_gives_the_plain_text(self):
        self.configure(DESK_CPL_NO_INSTALL, count=3)
        self.assertEqual(self.install(), [done_box(self.NAME)])
        calls = ["ATTACH C:\\windows\\system32\\desk.cpl", "DETACH freed"]
        self.assertEqual((self.calls_at_box, self.calls()), (calls, calls))

    def test_planted_library_beside_the_installer_never_loads(self):
        shutil.copyfile(DESK_CPL, self.session.host_path("C:\\inst\\desk.cpl"))
        self.assertEqual(self.install(), [done_box(self.NAME)])
        self.assertEqual(self.calls(), [])


if __name__ == "__main__":
    unittest.main()
