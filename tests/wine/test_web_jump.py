"""The web jump under Wine through web_jump_driver.exe: the Visit Us Online
dialog and the stand-in client, the hyperlink service through a recording
browser, the hyperlink library never taken from a planted copy, and the busy
cursor; and the dialog over the running full-screen saver, driven by the mouse.

Needs the win64 test programs web_jump_driver.exe and fake_aol.exe, the test
library urlmon.dll and the player (build dir in DIASCOPE_WIN_BUILD, default
build/win64), and the packer. Run:
    python3 tests/wine/test_web_jump.py
"""
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import wait_for, wait_until  # noqa: E402
from payload_files import make_picture, pack  # noqa: E402
import test_saver as saver_test  # noqa: E402
import web_fixtures as web  # noqa: E402

JUMP_DIR = "C:\\jump"
# é and € in the ANSI code page (1252): € is 0x80 there, so only a real
# code-page conversion gives U+20AC.
ADDRESS = "http://example.com/caf\u00e9/\u20ac?a&b"


class WebJumpCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for program in (web.DRIVER, web.FAKE_AOL, web.FAKE_URLMON):
            if not os.path.exists(program):
                raise unittest.SkipTest(program + " is not built")
        cls.session = harness.WineSession("webjump-" + cls.__name__.lower())
        cls.session.__enter__()
        cls.driver = cls.session.install(web.DRIVER, JUMP_DIR + "\\web_jump_driver.exe")
        cls.browser = web.RecordingBrowser(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def setUp(self):
        self.browser.clear()

    def jump(self, address, driver=None):
        """Runs a jump that shows no dialog; returns (result, cursor after, output)."""
        code, out = self.session.run(driver or self.driver, address, timeout=30)
        self.assertEqual(code, 0, out)
        self.assertNotIn("DIALOG", out)
        result = re.search(r"^RESULT (\d)", out, re.M)
        self.assertTrue(result, out)
        return int(result.group(1)), re.search(r"^CURSOR after (\w+)", out, re.M).group(1), out


# Client rectangle, tab stop, default button, font height (negative: character
# height) and text of each control, in creation (tab) order.
DIALOG_LAYOUT = [
    ((16, 13, 196, 16), 0, 0, -13, "Our World Wide Web address is:"),
    ((32, 37, 361, 17), 0, 0, -13, ADDRESS),
    ((16, 61, 376, 16), 0, 0, -13,
     "Please write this address down before starting American Online."),
    ((114, 93, 75, 25), 1, 1, -11, "Start AOL"),
    ((218, 93, 75, 25), 1, 0, -11, "Cancel"),
]
URL_LABEL = DIALOG_LAYOUT[1][0]
NAVY = "#000080"


class AolJumpTest(WebJumpCase):
    """The stand-in client in C:\\AOL test and C:\\AOLZ, beside a file C:\\AOL.TXT
    and a directory C:\\AOL without AOL.EXE. The search returns C:\\AOL first."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        web.install_fake_aol(cls.session)
        web.install_fake_aol(cls.session, "C:\\AOLZ")
        os.makedirs(cls.session.host_path("C:\\AOL"), exist_ok=True)
        open(cls.session.host_path("C:\\AOL.TXT"), "w").close()

    def runs(self):
        return web.aol_runs(self.session)

    def open_dialog(self):
        run = self.session.start(self.driver, ADDRESS)
        wait_for(run, r"^READY")
        out = run.output()
        origin = tuple(map(int, re.search(r"^ORIGIN (-?\d+) (-?\d+)", out, re.M).groups()))
        # Without a window manager a click gives the dialog the X input focus.
        self.session.xdotool("mousemove", str(origin[0] + 8), str(origin[1] + 70), "click", "1")
        time.sleep(0.3)
        return run, origin

    def test_first_directory_holding_the_client_in_search_order(self):
        # The command shell's listing of the same pattern gives the search order.
        listing = self.session.wine("cmd", "/c", "dir", "/b", "/a", "C:\\AOL*").splitlines()
        holders = [name for name in listing
                   if os.path.isfile(self.session.host_path("C:\\" + name + "\\AOL.EXE"))]
        self.assertEqual(len(holders), 2, listing)
        self.assertNotEqual(listing[0], holders[0], "nothing to skip before the first holder")
        code, out = self.session.run(self.driver, "--find")
        self.assertEqual(out.strip(), "FOUND C:\\%s\\AOL.EXE" % holders[0])

    def test_dialog_shows_address_and_enter_starts_client(self):
        runs_before = len(self.runs())
        run, origin = self.open_dialog()
        out = run.output()
        self.assertIn("DIALOG owner=Screen Saver topmost=1", out)
        self.assertIn("CLIENT 407 127", out)
        # The driver prints ANSI (code page 1252) text.
        controls = [((int(a), int(b), int(c), int(d)), int(t), int(df), int(f),
                     text.encode("latin-1").decode("cp1252"))
                    for a, b, c, d, t, df, f, text in re.findall(
                        r"^CONTROL (-?\d+) (-?\d+) (\d+) (\d+) tab=(\d) default=(\d) font=(-?\d+)\|(.*?)\r?$",
                        out, re.M)]
        self.assertEqual(controls, DIALOG_LAYOUT)
        # The address in navy, the other labels not.
        shot = self.session.screenshot(os.path.join(harness.WIN_BUILD, "visit-us-online.png"))
        self.assertIn(NAVY, colours(shot, origin, URL_LABEL))
        self.assertEqual({"#000000", NAVY} & colours(shot, origin, DIALOG_LAYOUT[0][0]),
                         {"#000000"})
        self.session.key("Return")
        wait_for(run, r"^RESULT 1")
        self.assertEqual(run.wait(10), 0)
        # Quoted whole, without arguments; the later holder never runs.
        self.assertEqual(web.wait_for_aol_runs(self.session, runs_before + 1)[runs_before:],
                         ['"C:\\AOL test\\AOL.EXE"'])
        self.assertEqual(web.aol_runs(self.session, "C:\\AOLZ"), [])
        self.assertEqual(self.browser.addresses(), [])

    def test_cancel_starts_nothing(self):
        runs_before = len(self.runs())
        for how in ("Escape", "CancelBtn", "close"):
            with self.subTest(how):
                run, origin = self.open_dialog()
                if how == "CancelBtn":
                    self.session.xdotool("mousemove", str(origin[0] + 255), str(origin[1] + 105),
                                         "click", "1")
                elif how == "close":
                    self.session.key("alt+F4")
                else:
                    self.session.key(how)
                wait_for(run, r"^RESULT 0")
                self.assertEqual(run.wait(10), 0)
        time.sleep(2)  # a program started by mistake would have written by now
        self.assertEqual(self.runs()[runs_before:], [])
        self.assertEqual(self.browser.addresses(), [])

    def test_empty_address_shows_and_starts_nothing(self):
        runs_before = len(self.runs())
        result, cursor, out = self.jump("")
        self.assertEqual(result, 0, out)
        self.assertEqual(self.runs()[runs_before:], [])


def colours(png, origin, rect):
    """The distinct colours inside a client rectangle of a screenshot."""
    left, top, width, height = rect
    crop = "%dx%d+%d+%d" % (width, height, origin[0] + left, origin[1] + top)
    out = subprocess.run(["convert", png, "-crop", crop, "+repage", "-unique-colors", "txt:-"],
                         check=True, stdout=subprocess.PIPE, timeout=30).stdout.decode()
    return set(re.findall(r"#[0-9A-F]{6}", out))


class HyperlinkJumpTest(WebJumpCase):
    """No client installed: the hyperlink service opens the address."""

    def test_browser_gets_the_address(self):
        result, cursor, out = self.jump(ADDRESS)
        self.assertEqual((result, cursor), (1, "arrow"), out)
        self.assertEqual(self.browser.wait_for_addresses(), [ADDRESS])

    def test_empty_address_opens_nothing(self):
        result, cursor, out = self.jump("")
        self.assertEqual(result, 0, out)
        time.sleep(2)
        self.assertEqual(self.browser.addresses(), [])

    def test_missing_library_fails_and_restores_the_cursor(self):
        with web.dll_overrides(self.session, "urlmon="):
            result, cursor, out = self.jump(ADDRESS)
        self.assertEqual((result, cursor), (0, "arrow"), out)

    def test_call_with_converted_address_under_busy_cursor(self):
        # The test library in the system directory records how it was called
        # and fails for an address starting with "fail:".
        def units(text):
            return " ".join("%04X" % ord(c) for c in text)

        with web.system_urlmon(self.session) as system, \
                web.dll_overrides(self.session, "urlmon=n,b"):
            for address, expected in [(ADDRESS, 1), ("fail:" + ADDRESS, 0)]:
                with self.subTest(address):
                    result, cursor, out = self.jump(address)
                    self.assertEqual((result, cursor), (expected, "arrow"), out)
            self.assertEqual(web.urlmon_calls(system),
                             ["null=1 busy=1 " + units(ADDRESS),
                              "null=1 busy=1 " + units("fail:" + ADDRESS)])
        self.assertEqual(self.browser.addresses(), [])

    def test_planted_library_is_never_loaded(self):
        # Beside the program (a downloads folder) and in the current directory.
        downloads = "C:\\downloads"
        driver = self.session.install(web.DRIVER, downloads + "\\web_jump_driver.exe")
        planted = [self.session.host_path(downloads), self.session.prefix]
        for folder in planted:
            web.plant_urlmon(folder)
        for overrides in ("", "urlmon=n,b"):
            with self.subTest(overrides=overrides), web.dll_overrides(self.session, overrides):
                self.browser.clear()
                result, cursor, out = self.jump(ADDRESS, driver)
                self.assertEqual([f for f in planted if web.urlmon_loaded(f)], [])
                self.assertEqual(result, 1, out)
                self.assertEqual(self.browser.wait_for_addresses(), [ADDRESS])


class BusyCursorTest(WebJumpCase):
    def test_hourglass_over_every_window_then_each_windows_own(self):
        end = JUMP_DIR + "\\busy.end"
        run = self.session.start(self.driver, "--busy", end)
        wait_for(run, r"^BUSY")
        points = {name: (int(x), int(y))
                  for name, x, y in re.findall(r"^POINT (\w+) (-?\d+) (-?\d+)", run.output(), re.M)}
        # An edit box (its own I-beam), a dialog's face (the arrow), a window
        # hiding the pointer, as the full-screen saver does.
        for name in ("edit", "dialog", "hidden"):
            self.session.mouse_to(*points[name])
            wait_for(run, r"^AT %s " % name)
            time.sleep(0.5)  # the window's own choice would show by now
        open(self.session.host_path(end), "w").close()
        wait_for(run, r"^END")
        self.assertEqual(run.wait(10), 0)
        out = run.output()
        seen = re.findall(r"^AT (\w+) (\w+)", out, re.M)
        self.assertEqual({cursor for _, cursor in seen}, {"wait"}, out)
        # The busy end leaves the pointer hidden where the window hides it.
        self.assertRegex(out, r"(?m)^END hidden none\r?$")


SAVER_ADDRESS = "http://example.com/show"
ORIGIN = (400, 300)  # where the pointer rests when the saver starts
RED = (255, 0, 0)
VK_F12 = 0x7B


class SaverUnderDialogTest(unittest.TestCase):
    """The Visit Us Online dialog over the running full-screen saver: the mouse
    on its way to the dialog's buttons, or a click beside the dialog, ends
    nothing and asks for no password; the dialog's own button starts the
    client, then the saver ends."""

    @classmethod
    def setUpClass(cls):
        for program in (harness.PLAYER, harness.PACKER, web.FAKE_AOL):
            if not os.path.exists(program):
                raise unittest.SkipTest(program + " is not built")
        cls.session = harness.WineSession("webjump-saver").__enter__()
        web.install_fake_aol(cls.session)
        red = make_picture("red-320.bmp", "xc:red")
        show = pack("modal-jump.exe", [red], "-e", "cut", "-s", "centered", "--transition", "0",
                    "--sustain", "60", "-k", "F12", "-u", SAVER_ADDRESS)
        cls.saver = cls.session.install(show, "C:\\savers\\Jump.scr")
        # The password rule: a system outside the NT family, the switch on, and
        # a password for the second copy only.
        cls.locked = cls.session.install(show, "C:\\savers\\Locked.scr")
        cls.session.reg_add(r"HKCU\Software\Wine", "Version", "REG_SZ", "win98")
        cls.session.reg_add(saver_test.DESKTOP_KEY, "ScreenSaveUsePassword", "REG_DWORD", "1")
        cls.session.reg_add(saver_test.SETTINGS_KEY, "LOCKED", "REG_BINARY",
                            saver_test.settings_record(saver_test.PASSWORD_DIGEST, key=VK_F12))

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def window_open(self, caption):
        # Shown: a Wine window has its name from its creation on, before it shows.
        return bool(self.session.xdotool("search", "--onlyvisible", "--name", "^%s$" % caption).split())

    def start(self, saver):
        self.session.mouse_to(*ORIGIN)
        run = self.session.start(saver, "/s")
        self.session.find_window("Screen Saver Window")
        self.assertTrue(wait_until(lambda: self.session.screen()[ORIGIN] == RED, 20), run.output())
        return run

    def wander_then_start_aol(self, run):
        """Moves and clicks over the saver with the dialog up, then clicks its
        Start AOL button; checks that the saver ran on until then."""
        runs_before = len(web.aol_runs(self.session))
        dialog = self.session.find_window("Visit Us Online", timeout=20)
        # The window's frame and caption bar, then the 407 x 127 client area.
        geometry = dict(re.findall(r"^(\w+)=(-?\d+)", self.session.xdotool("getwindowgeometry", "--shell", dialog),
                                   re.M))
        border = (int(geometry["WIDTH"]) - 407) // 2
        left = int(geometry["X"]) + border
        top = int(geometry["Y"]) + int(geometry["HEIGHT"]) - 127 - border
        # Far over the saver in both axes, then clicks beside the dialog.
        for x, y in [(10, 10), (790, 590), (left - 40, top + 60)]:
            self.session.mouse_to(x, y)
            time.sleep(0.3)
        self.session.xdotool("click", "1")
        self.session.xdotool("click", "3")
        time.sleep(1)
        self.assertTrue(run.running(), "the saver ended under the dialog:\n" + run.output())
        self.assertTrue(self.window_open("Visit Us Online"))
        self.assertFalse(self.window_open("Enter Your Password"))
        self.assertEqual(web.aol_runs(self.session)[runs_before:], [])
        self.session.click(left + 114 + 37, top + 93 + 12)  # Start AOL
        try:
            run.wait(20)
        except TimeoutError:
            run.kill()
            self.fail("the saver still ran after Start AOL:\n" + run.output())
        self.assertEqual(web.wait_for_aol_runs(self.session, runs_before + 1)[runs_before:],
                         ['"C:\\AOL test\\AOL.EXE"'])

    def test_mouse_over_the_saver_then_start_aol_clicked(self):
        run = self.start(self.saver)
        self.session.key("F12")
        self.wander_then_start_aol(run)

    def test_after_the_password_the_mouse_asks_for_none_again(self):
        run = self.start(self.locked)
        time.sleep(15.5)  # the password is asked after the first 15 s
        self.session.key("F12")
        self.assertTrue(wait_until(lambda: self.window_open("Enter Your Password"), 10), run.output())
        time.sleep(1)  # the prompt takes the keyboard
        self.session.xdotool("type", saver_test.PASSWORD)
        self.session.key("Return")
        self.wander_then_start_aol(run)

if __name__ == "__main__":
    unittest.main()
