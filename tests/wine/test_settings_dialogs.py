"""The settings record, its registry value and the three settings dialogs,
run for real under Wine and driven with xdotool.

Needs the win64 test programs settings_driver.exe and settings_dialogs.exe
(build dir in DIASCOPE_WIN_BUILD, default build/win64). Run:
    python3 tests/wine/test_settings_dialogs.py
"""
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import payload_files  # noqa: E402
from harness import wait_for  # noqa: E402

WIN_BUILD = os.environ.get("DIASCOPE_WIN_BUILD", os.path.join(harness.BUILD, "win64"))
DRIVER = os.path.join(WIN_BUILD, "settings_driver.exe")
DIALOGS = os.path.join(WIN_BUILD, "settings_dialogs.exe")
KEY = r"HKCU\Software\Kelvane Software\Lumorra 2"

# TestDefaults() of the test programs: magic, no password, 20, 5, F1, effect 3,
# scaling 1, sequential.
DEFAULTS = "E4E03001" "00000000" "14000000" "05000000" "7000" "03" "01" "00" "000000"


def record(magic=0x0130E0E4, digest=0, trans=20, sustain=5, key=0x70, effect=3, scaling=1,
           order=0, reserved=b"\0\0\0"):
    data = (magic.to_bytes(4, "little") + digest.to_bytes(4, "little") +
            trans.to_bytes(4, "little", signed=True) + sustain.to_bytes(4, "little", signed=True) +
            key.to_bytes(2, "little", signed=True) + bytes([effect, scaling, order]) + reserved)
    assert len(data) == 24
    return data.hex().upper()


def reg_value(session, name):
    """(type, hex data) of a value under KEY, or None. Value names may hold blanks."""
    out = session.wine("reg", "query", KEY, "/v", name)
    for line in out.splitlines():
        m = re.match(r"^\s+(.*?)\s{4}(REG_\w+)(?:\s{4}(.*))?$", line)
        if m and m.group(1) == name:
            return m.group(2), (m.group(3) or "").strip().upper()
    return None


class Dialog:
    """A settings_dialogs.exe run and what it printed about its form."""

    def __init__(self, session, program, *args):
        self.session = session
        self.run = session.start(program, *args)
        wait_for(self.run, r"^READY")
        out = self.run.output()
        self.caption = re.search(r"^CAPTION (.*?)\r?$", out, re.M).group(1)
        self.origin = tuple(map(int, re.search(r"^ORIGIN (-?\d+) (-?\d+)", out, re.M).groups()))
        self.client = tuple(map(int, re.search(r"^CLIENT (\d+) (\d+)", out, re.M).groups()))
        self.window = tuple(map(int, re.search(r"^WINDOW (\S+) (\S+) (\S+) (\S+)", out, re.M).groups()))
        self.screen = tuple(map(int, re.search(r"^SCREEN (\d+) (\d+)", out, re.M).groups()))
        self.font = re.search(r"^FONT (.*?)\r?$", out, re.M).group(1)
        self.entries = {name: (int(count), entries.split("|") if entries else [])
                        for name, count, entries in re.findall(
                            r"^ENTRIES (\S+) (\d+)\|(.*?)\r?$", out, re.M)}
        self.controls = {}
        for m in re.finditer(r"^CONTROL (\S+) (-?\d+) (-?\d+) (\d+) (\d+) (\d) (\d)\|(.*?)\r?$", out, re.M):
            self.controls[m.group(1)] = {
                "rect": tuple(map(int, m.group(2, 3, 4, 5))), "tab": m.group(6) == "1",
                "password": m.group(7) == "1", "text": m.group(8)}
        # Without a window manager a click gives the window the X input focus.
        self.click_at(*self.free_spot())

    def free_spot(self):
        return {"Configuration": (300, 90), "Change Password": (8, 70),
                "Enter Your Password": (8, 45)}[self.caption]

    def click_at(self, x, y):
        self.session.xdotool("mousemove", str(self.origin[0] + x), str(self.origin[1] + y),
                             "click", "1")
        time.sleep(0.3)

    def click(self, name):
        left, top, width, height = self.controls[name]["rect"]
        self.click_at(left + width // 2, top + height // 2)

    def keys(self, *keys):
        for k in keys:
            self.session.key(k)
            time.sleep(0.05)
        time.sleep(0.3)

    def type(self, text):
        self.session.xdotool("type", "--delay", "50", text)
        time.sleep(0.3)

    def ended(self, timeout=15):
        self.run.wait(timeout)
        return self.run.output()


EFFECT_ENTRIES = ["Random", "Cut", "Wipe Left->Right", "Wipe Top->Bottom", "Zig-Zag Tiles",
                  "Random Tiles", "Slide Left->Right", "Slide Top->Bottom", "Zoom In/Out"]
SCALING_ENTRIES = ["1:1, Centered", "1:1, Random Position", "Scale to Fit", "Stretch to Fit"]
CONF_LAYOUT = {
    "Label8": (8, 16, 80, 13, "Transition Effect:"),
    "TransEffectCb": (96, 13, 145, 21, None),
    "Label9": (8, 44, 70, 13, "Image Scaling:"),
    "ImageScalingCb": (96, 41, 145, 21, None),
    "Label17": (8, 70, 66, 13, "Display Order:"),
    "DisplayOrderSeqRadio": (96, 70, 73, 17, "sequential"),
    "DisplayOrderRndRadio": (176, 70, 65, 17, "random"),
    "Label1": (266, 16, 75, 13, "Transition Time:"),
    "Label3": (346, 16, 26, 13, "0 sec"),
    "TransTimeTrack": (376, 10, 150, 33, ""),
    "Label4": (528, 16, 26, 13, "5 sec"),
    "Label2": (266, 56, 64, 13, "Sustain Time:"),
    "Label6": (346, 56, 26, 13, "1 sec"),
    "SustainTimeTrack": (376, 50, 150, 33, ""),
    "Label7": (528, 56, 32, 13, "60 sec"),
    "OKBtn": (148, 103, 75, 25, "OK"),
    "ResetBtn": (247, 103, 75, 25, "Reset"),
    "CancelBtn": (346, 103, 75, 25, "Cancel"),
}
PASSWD_LAYOUT = {
    "Label1": (16, 14, 265, 13, "Enter a new password.  Be sure no one is watching you."),
    "Label2": (16, 44, 49, 13, "Password:"),
    "PasswdBox": (72, 40, 201, 21, ""),
    "OKBtn": (62, 80, 75, 25, "OK"),
    "CancelBtn": (158, 80, 75, 25, "Cancel"),
}
PROMPT_LAYOUT = {
    "Label2": (16, 20, 49, 13, "Password:"),
    "PasswdBox": (72, 16, 201, 21, ""),
    "OKBtn": (63, 56, 75, 25, "OK"),
    "CancelBtn": (159, 56, 75, 25, "Cancel"),
}


class WineTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for program in (DRIVER, DIALOGS):
            if not os.path.exists(program):
                raise unittest.SkipTest(program + " is not built")
        cls.session = harness.WineSession("settings-" + cls.__name__.lower())
        cls.session.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def install(self, source, name):
        """Installs a test program as C:\\savers\\<name>; its value is NAME upper-cased."""
        return self.session.install(source, "C:\\savers\\" + name)

    def store(self, value_name, hex_data, reg_type="REG_BINARY"):
        self.session.reg_add(KEY, value_name, reg_type, hex_data)

    def stored(self, value_name):
        return reg_value(self.session, value_name)


class SettingsRegistryTest(WineTestCase):
    def load(self, name):
        code, out = self.session.run(self.install(DRIVER, name + ".scr"), "load")
        self.assertEqual(code, 0, out)
        return re.search(r"RECORD (\w+)", out).group(1)

    def test_first_run_writes_full_defaults(self):
        self.assertEqual(self.load("First"), DEFAULTS)
        self.assertEqual(self.stored("FIRST"), ("REG_BINARY", DEFAULTS))

    def test_unusable_values_are_replaced_keeping_what_the_read_left(self):
        odd = record(digest=0x1234, trans=70, reserved=b"\xAA\xBB\xCC")
        cases = [
            ("Magic", "REG_BINARY", "E5" + odd[2:], DEFAULTS[:42] + "AABBCC"),
            ("Short", "REG_BINARY", odd[:46], DEFAULTS[:42] + "AABB00"),
            ("Text", "REG_SZ", "abc", DEFAULTS),
        ]
        for name, reg_type, data, expected in cases:
            with self.subTest(name):
                self.store(name.upper(), data, reg_type)
                self.assertEqual(self.load(name), expected)
                self.assertEqual(self.stored(name.upper()), ("REG_BINARY", expected))
        # 25 bytes do not fit: the read fails and what it leaves is unspecified.
        self.store("LONG", odd + "00")
        loaded = self.load("Long")
        self.assertEqual(loaded[:42], DEFAULTS[:42])
        self.assertEqual(self.stored("LONG"), ("REG_BINARY", loaded))

    def test_valid_value_outside_dialog_ranges_is_kept(self):
        odd = record(digest=0xAF8CB16D, trans=-5, sustain=1000, key=-1, effect=12, scaling=7,
                     order=9, reserved=b"\x01\x02\x03")
        self.store("ODD", odd)
        self.assertEqual(self.load("Odd"), odd)
        self.assertEqual(self.stored("ODD"), ("REG_BINARY", odd))

    def test_delete_removes_only_the_named_value(self):
        self.store("GONE", DEFAULTS)
        self.store("KEPT", DEFAULTS)
        code, _ = self.session.run(self.install(DRIVER, "Any.scr"), "delete",
                                   "C:\\WINDOWS\\gone.scr")
        self.assertEqual(code, 0)
        self.assertIsNone(self.stored("GONE"))
        self.assertEqual(self.stored("KEPT"), ("REG_BINARY", DEFAULTS))

    def test_short_and_long_program_paths_share_one_value(self):
        long_path = self.install(DRIVER, "Sample Show.scr")
        _, out = self.session.run(long_path, "short")
        short_path = re.search(r"SHORT (\S+)", out).group(1)
        self.assertNotEqual(short_path.upper(), long_path.upper())
        saved = record(digest=0x46DD1429, effect=8)
        code, _ = self.session.run(long_path, "save", saved)
        self.assertEqual(code, 0)
        _, out = self.session.run(short_path, "name")
        self.assertIn("VALUE [SAMPLE SHOW]", out)
        _, out = self.session.run(short_path, "load")
        self.assertIn("RECORD " + saved, out)


class ConfigurationDialogTest(WineTestCase):
    def open(self, name, mode="conf", *args):
        return Dialog(self.session, self.install(DIALOGS, name + ".scr"), mode, *args)

    def test_layout(self):
        d = self.open("Layout")
        self.assertEqual(d.caption, "Configuration")
        self.assertEqual(d.client, (570, 137))
        self.assertEqual(d.font, "MS Sans Serif -11")
        left, top, right, bottom = d.window
        self.assertLessEqual(abs((left + right) - d.screen[0]), 1)
        self.assertLessEqual(abs((top + bottom) - d.screen[1]), 1)
        for name, (x, y, w, h, text) in CONF_LAYOUT.items():
            with self.subTest(name):
                c = d.controls[name]
                self.assertEqual(c["rect"], (x, y, w, h))
                self.assertEqual(c["tab"], not name.startswith("Label"))
                if text is not None:
                    self.assertEqual(c["text"], text)
        self.assertEqual(list(n for n in d.controls if d.controls[n]["tab"]),
                         ["TransEffectCb", "ImageScalingCb", "DisplayOrderSeqRadio",
                          "DisplayOrderRndRadio", "TransTimeTrack", "SustainTimeTrack",
                          "OKBtn", "ResetBtn", "CancelBtn"])
        self.assertEqual(d.entries, {"TransEffectCb": (9, EFFECT_ENTRIES),
                                     "ImageScalingCb": (4, SCALING_ENTRIES)})
        # The stored values show: the defaults of the first run.
        self.assertEqual(d.controls["TransEffectCb"]["text"], "Wipe Top->Bottom")
        self.assertEqual(d.controls["ImageScalingCb"]["text"], "1:1, Random Position")
        d.click("CancelBtn")
        self.assertIn("CLOSED", d.ended())

    def test_showing_again_replaces_the_list_entries(self):
        d = self.open("Again", "conf-reshow")
        self.assertEqual(d.entries, {"TransEffectCb": (9, EFFECT_ENTRIES),
                                     "ImageScalingCb": (4, SCALING_ENTRIES)})
        self.assertEqual(d.controls["TransEffectCb"]["text"], "Wipe Top->Bottom")
        d.click("CancelBtn")
        self.assertIn("CLOSED", d.ended())

    def test_keyboard_choices_through_the_tab_order_then_enter(self):
        d = self.open("Keys")
        d.keys("Home", "Down", "Down", "Down", "Down")  # Zig-Zag Tiles
        d.keys("Tab", "End")                             # Stretch to Fit
        d.keys("Tab", "Tab", "space")                    # random
        d.keys("Tab", "End", "Left", "Left", "Left")     # 47 of 50
        d.keys("Tab", "Home", "Next")                    # 1 + page of 10
        d.keys("Return")
        d.ended()
        self.assertEqual(self.stored("KEYS"),
                         ("REG_BINARY", record(trans=47, sustain=11, effect=4, scaling=3, order=1)))

    def test_out_of_range_values_show_clamped_and_are_stored_so(self):
        self.store("CLAMP", record(digest=0x1234, trans=70, sustain=0, key=0x41, effect=12,
                                   scaling=7, order=5, reserved=b"\x01\x02\x03"))
        d = self.open("Clamp")
        self.assertEqual(d.controls["TransEffectCb"]["text"], "")
        d.click("OKBtn")
        d.ended()
        self.assertEqual(self.stored("CLAMP"), ("REG_BINARY", record(
            digest=0x1234, trans=50, sustain=1, key=0x41, effect=255, scaling=255, order=1,
            reserved=b"\x01\x02\x03")))

    def test_a_smooth_show_offers_cross_fade_and_pan_and_zoom(self):
        # A classic show's list keeps the eight: a stored 10 selects nothing there.
        self.store("CLASSIC", record(effect=10))
        d = self.open("Classic")
        self.assertEqual(d.entries["TransEffectCb"], (9, EFFECT_ENTRIES))
        self.assertEqual(d.controls["TransEffectCb"]["text"], "")
        d.click("CancelBtn")
        d.ended()
        d = self.open("Smooth", "conf", "smooth")
        self.assertEqual(d.entries["TransEffectCb"],
                         (11, EFFECT_ENTRIES + ["Cross-Fade", "Pan and Zoom"]))
        d.keys("End", "Return")
        d.ended()
        self.assertEqual(self.stored("SMOOTH"), ("REG_BINARY", record(effect=10)))
        d = self.open("Smooth", "conf", "smooth")
        self.assertEqual(d.controls["TransEffectCb"]["text"], "Pan and Zoom")
        d.click("CancelBtn")
        d.ended()

    def test_a_packed_saver_offers_what_its_motion_plays(self):
        """The real /c run of a packed file: the last effect offered is Pan and
        Zoom in a smooth show and Zoom In/Out in a classic one."""
        slide = payload_files.make_picture("conf-slide.bmp", "xc:navy", "64x48")
        for motion, last in (("smooth", 10), ("classic", 8)):
            with self.subTest(motion):
                name = "Motion " + motion.title()
                saver = self.session.install(
                    payload_files.pack("conf-%s.exe" % motion, [slide], "-e", "cut", "--motion", motion),
                    "C:\\savers\\%s.scr" % name)
                run = self.session.start(saver, "/c")
                window = self.session.find_window("Configuration")
                geometry = self.session.xdotool("getwindowgeometry", window)
                x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", geometry).groups())
                self.session.click(x + 300, y + 90)  # the input focus, without a window manager
                time.sleep(0.3)
                self.session.key("End")
                time.sleep(0.3)
                self.session.key("Return")
                self.assertEqual(run.wait(15), 0)
                stored = self.stored(name.upper())
                self.assertIsNotNone(stored)
                self.assertEqual(bytes.fromhex(stored[1])[18], last)

    def test_reset_then_cancel_writes_nothing(self):
        mine = record(digest=0x1234, trans=33, sustain=44, key=0x41, effect=6, scaling=2, order=1)
        self.store("UNDO", mine)
        d = self.open("Undo")
        d.click("ResetBtn")
        d.click("CancelBtn")
        d.ended()
        self.assertEqual(self.stored("UNDO"), ("REG_BINARY", mine))

    def test_reset_then_ok_writes_defaults_but_keeps_password_and_key(self):
        self.store("RESET", record(digest=0x1234, trans=33, sustain=44, key=0x41, effect=6,
                                   scaling=2, order=1, reserved=b"\x09\x08\x07"))
        d = self.open("Reset")
        d.click("DisplayOrderRndRadio")
        d.click("ResetBtn")
        d.click("OKBtn")
        d.ended()
        self.assertEqual(self.stored("RESET"), ("REG_BINARY", record(
            digest=0x1234, key=0x41, reserved=b"\x09\x08\x07")))

    def test_radio_click_and_escape(self):
        d = self.open("Radio")
        d.click("DisplayOrderRndRadio")
        d.click("DisplayOrderSeqRadio")
        d.click("DisplayOrderRndRadio")
        d.click("OKBtn")
        d.ended()
        self.assertEqual(self.stored("RADIO"), ("REG_BINARY", record(order=1)))
        before = self.stored("RADIO")
        d = self.open("Radio")
        d.click("DisplayOrderSeqRadio")
        d.keys("Escape")
        self.assertIn("CLOSED", d.ended())
        self.assertEqual(self.stored("RADIO"), before)

    def test_child_of_a_foreign_window(self):
        d = self.open("Child", "conf-child")
        self.assertIn("PARENT 1", d.run.output())
        d.click("CancelBtn")
        self.assertIn("CLOSED", d.ended())


class PasswordDialogsTest(WineTestCase):
    def test_change_password_layout_and_digest(self):
        d = Dialog(self.session, self.install(DIALOGS, "Pw.scr"), "passwd")
        self.assertEqual((d.caption, d.client), ("Change Password", (295, 115)))
        for name, (x, y, w, h, text) in PASSWD_LAYOUT.items():
            with self.subTest(name):
                self.assertEqual(d.controls[name]["rect"], (x, y, w, h))
                self.assertEqual(d.controls[name]["text"], text)
        self.assertTrue(d.controls["PasswdBox"]["password"])
        d.type("  secret ")
        d.keys("Return")
        d.ended()
        self.assertEqual(self.stored("PW"), ("REG_BINARY", record(digest=0xAF8CB16D)))

        d = Dialog(self.session, self.install(DIALOGS, "Pw.scr"), "passwd")
        d.type("other")
        d.click("CancelBtn")
        d.ended()
        self.assertEqual(self.stored("PW"), ("REG_BINARY", record(digest=0xAF8CB16D)))

        d = Dialog(self.session, self.install(DIALOGS, "Pw.scr"), "passwd")
        d.type("   ")
        d.click("OKBtn")
        d.ended()
        self.assertEqual(self.stored("PW"), ("REG_BINARY", record(digest=0)))

    def prompt(self, *args):
        self.store("ASK", record(digest=0xAF8CB16D))
        return Dialog(self.session, self.install(DIALOGS, "Ask.scr"), "prompt", *args)

    def test_prompt_wrong_password_clears_then_right_one_accepted(self):
        d = self.prompt()
        self.assertEqual((d.caption, d.client), ("Enter Your Password", (297, 91)))
        for name, (x, y, w, h, text) in PROMPT_LAYOUT.items():
            self.assertEqual(d.controls[name]["rect"], (x, y, w, h), name)
        d.type("Secret")
        d.keys("Return")
        wait_for(d.run, r"BOX \[Secret\]\r?\nBOX \[\]")
        self.assertTrue(d.run.running())
        d.type("secret")
        d.click("OKBtn")
        out = d.ended()
        self.assertRegex(out, r"RESULT 1 ")
        self.assertIn("HIDE", out)

    def test_prompt_escape_gives_2(self):
        d = self.prompt()
        d.keys("Escape")
        self.assertRegex(d.ended(), r"RESULT 2 ")

    def test_prompt_gives_up_after_10_s_without_change(self):
        d = self.prompt()
        out = d.ended(timeout=20)
        elapsed = int(re.search(r"RESULT 2 (\d+)", out).group(1))
        self.assertGreaterEqual(elapsed, 9900)
        self.assertLess(elapsed, 13000)

    def test_prompt_enter_on_the_empty_box_does_not_keep_it_open(self):
        d = self.prompt()
        for _ in range(7):  # every 2 s for 14 s, or until it gives up
            time.sleep(2)
            if not d.run.running():
                break
            d.keys("Return")
        out = d.ended(timeout=15)
        # Each OK cleared the empty box again: the presses reached it.
        self.assertGreaterEqual(out.count("BOX []"), 3, out)
        elapsed = int(re.search(r"RESULT 2 (\d+)", out).group(1))
        self.assertGreaterEqual(elapsed, 9900)
        self.assertLess(elapsed, 11500)

    def test_prompt_arrow_keys_do_not_restart(self):
        d = self.prompt()
        d.type("xy")
        wait_for(d.run, r"BOX \[xy\]")
        typed = time.monotonic()
        time.sleep(5)
        d.keys("Left", "Right")  # move the caret, change nothing
        out = d.ended(timeout=15)
        given_up = time.monotonic()
        self.assertRegex(out, r"RESULT 2 ")
        self.assertGreater(given_up - typed, 9.0)
        self.assertLess(given_up - typed, 11.5)

    def test_prompt_change_at_9_s_restarts_and_other_timers_are_ignored(self):
        d = self.prompt("other")  # a timer with id 2 ticks every 300 ms
        time.sleep(8.5)
        d.type("x")
        wait_for(d.run, r"BOX \[x\]")
        change = time.monotonic()
        time.sleep(5)
        self.assertTrue(d.run.running(), "ended before 10 s after the change")
        out = d.ended(timeout=15)
        given_up = time.monotonic()
        self.assertRegex(out, r"RESULT 2 ")
        self.assertGreater(given_up - change, 9.0)
        elapsed = int(re.search(r"RESULT 2 (\d+)", out).group(1))
        self.assertGreater(elapsed, 17500)


if __name__ == "__main__":
    unittest.main()
