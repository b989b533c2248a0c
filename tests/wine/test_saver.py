"""The running screen saver under Wine: the full-screen window, its exit rules,
the system's running flag, the password prompt and the preview in a host window.
Input comes from xdotool; what shows is read from screenshots."""
import contextlib
import os
import re
import shutil
import subprocess
import time
import unittest

import web_fixtures
from harness import WIN_BUILD, WineSession, wait_until
from payload_files import defaults, make_picture, pack, record, with_records

SAVER = "C:\\savers\\Show.scr"
VALUE_NAME = "SHOW"  # the settings value of SAVER
SETTINGS_KEY = r"HKCU\Software\Kelvane Software\Lumorra 2"
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
PASSWORD = "  secret "
PASSWORD_DIGEST = 0xAF8CB16D
RED, GREEN, BLUE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0)
ORIGIN = (400, 300)  # where the pointer rests when the saver starts
ADDRESS = "http://example.com/show"
VK_F12 = 0x7B


def settings_record(digest, effect=1, scaling=0, transition=0, sustain=60, key=0, order=0):
    data = (0x0130E0E4.to_bytes(4, "little") + digest.to_bytes(4, "little") +
            transition.to_bytes(4, "little") + sustain.to_bytes(4, "little") +
            key.to_bytes(2, "little") + bytes([effect, scaling, order]) + b"\0\0\0")
    return data.hex().upper()


def slide_show(name="show.exe", *options):
    """Red then green, 320x240, centred, cut in, a minute each."""
    red = make_picture("red-320.bmp", "xc:red")
    green = make_picture("green-320.bmp", "xc:lime")
    return pack(name, [red, green], "-e", "cut", "-s", "centered", "--transition", "0", "--sustain", "60",
                *options)


def sliding_show(motion):
    """Red then green sliding in from the left over 5 s, a minute each."""
    red = make_picture("red-320.bmp", "xc:red")
    green = make_picture("green-320.bmp", "xc:lime")
    return pack("sliding-%s.exe" % motion, [red, green], "--motion", motion, "-e", "slide-left-right", "-s",
                "centered", "--transition", "50", "--sustain", "60")


def band(screen, top, bottom):
    """The screenshot's rows top..bottom (exclusive), as bytes."""
    return screen.raw[top * screen.width * 3:bottom * screen.width * 3]


def mean_difference(a, b):
    return sum(abs(x - y) for x, y in zip(a[::7], b[::7])) / max(len(a[::7]), 1)


def root_window(session):
    info = subprocess.run(["xwininfo", "-root"], env=session.env, check=True, timeout=30,
                          stdout=subprocess.PIPE).stdout.decode()
    return re.search(r"Window id: (0x[0-9a-f]+)", info).group(1)


def window_shown(session, caption="Screen Saver Window"):
    # A Wine window has its name from its creation on, before it shows.
    return bool(session.xdotool("search", "--onlyvisible", "--name", "^%s$" % caption).split())


def front_program(session, probe):
    """A window over the whole screen that has the keyboard, as the program a
    user works in before the saver comes up; kill() it after the run."""
    front = session.start(probe, "front", "60000")
    if not wait_until(lambda: "FRONT 1" in front.output(), 20, step=0.05):
        front.kill()
        raise AssertionError("the front window did not take the foreground: " + front.output())
    return front


def start_while_loading(session, saver):
    """Starts SAVER full screen and returns once its process has loaded its
    file, well before its window shows (Wine names each module it loads)."""
    env = session.env
    session.env = dict(env, WINEDEBUG=env["WINEDEBUG"] + ",+loaddll")
    try:
        run = session.start(saver, "/s")
    finally:
        session.env = env
    module = saver.rsplit("\\", 1)[-1]
    wait_until(lambda: module in run.output() or not run.running(), 30, step=0.01)
    return run


def check_program(session):
    return session.install(os.path.join(WIN_BUILD, "saver_window_check.exe"), "C:\\tests\\saver_window_check.exe")


class SaverSession:
    """Starts the saver full screen and waits for its first slide."""

    def __init__(self, session, saver=SAVER):
        self.session = session
        self.saver = saver

    def start(self, first=RED, traced=False):
        self.session.mouse_to(*ORIGIN)
        run = self.session.start(self.saver, "/s", traced=traced)
        self.session.find_window("Screen Saver Window")
        shown = wait_until(lambda: self.session.screen()[ORIGIN] == first, 20)
        if not shown:
            seen = self.session.screen()[ORIGIN]
            run.kill()
            raise AssertionError("the first slide did not show (%s at %s):\n%s" % (seen, ORIGIN, run.output()))
        self.shown_at = time.monotonic()
        return run

    def window_open(self, caption):
        # Shown: a Wine window has its name from its creation on, before it shows.
        return window_shown(self.session, caption)

    def prompt_open(self):
        return self.window_open("Enter Your Password")

    def assert_running_then_ended(self, test, run, action, timeout=10):
        time.sleep(0.5)
        test.assertTrue(run.running(), "the saver ended before the input:\n" + run.output())
        action()
        try:
            run.wait(timeout)
        except TimeoutError:
            run.kill()
            test.fail("the saver still ran %s s after the input" % timeout)
        test.assertFalse(self.prompt_open())


class FullScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("saver").__enter__()
        cls.session.install(slide_show(), SAVER)
        cls.probe = cls.session.install(os.path.join(WIN_BUILD, "saver_probe.exe"), "C:\\tests\\saver_probe.exe")
        cls.saver = SaverSession(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def running_flag(self):
        code, output = self.session.run(self.probe, "flag")
        self.assertEqual(code, 0, output)
        return output.strip()

    def test_first_slide_is_placed_and_a_key_ends_the_show(self):
        self.assertEqual(self.running_flag(), "SCREENSAVERRUNNING 0")
        run = self.saver.start()
        screen = self.session.screen()
        # 320x240 centred on 800x600: 240,180 .. 560,420 exclusive.
        for point, colour in [((240, 180), RED), ((559, 419), RED), ((400, 300), RED), ((239, 180), BLACK),
                              ((240, 179), BLACK), ((560, 419), BLACK), ((559, 420), BLACK), ((0, 0), BLACK),
                              ((799, 599), BLACK)]:
            self.assertEqual(screen[point], colour, point)
        self.assertEqual(self.running_flag(), "SCREENSAVERRUNNING 1")
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))
        self.assertEqual(self.running_flag(), "SCREENSAVERRUNNING 0")

    def test_the_task_bar_entry_is_the_application_title(self):
        run = self.saver.start()
        code, output = self.session.run(self.probe, "application", "Screen Saver Window")
        self.assertEqual(output.strip(), "APPLICATION 1 VISIBLE 1 OWNS 1")
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))

    def test_a_click_ends_the_show(self):
        run = self.saver.start()
        self.saver.assert_running_then_ended(self, run, lambda: self.session.xdotool("click", "3"))

    def test_movement_past_100_pixels_in_one_axis_ends_the_show(self):
        for far in [(ORIGIN[0] + 101, ORIGIN[1] + 100), (ORIGIN[0] - 100, ORIGIN[1] - 101)]:
            with self.subTest(far=far):
                run = self.saver.start()
                # 100 in both axes, back and forth: no exit.
                for point in [(ORIGIN[0] + 100, ORIGIN[1] + 100), (ORIGIN[0] - 100, ORIGIN[1] - 100), ORIGIN]:
                    self.session.mouse_to(*point)
                    time.sleep(0.3)
                self.saver.assert_running_then_ended(self, run, lambda: self.session.mouse_to(*far))

    def test_another_window_taking_the_activation_ends_the_show(self):
        run = self.saver.start()
        self.saver.assert_running_then_ended(self, run, lambda: self.session.start(self.probe, "intrude", "3000"))

    def test_a_key_during_a_smooth_transition_ends_the_saver_as_fast_as_during_classic_steps(self):
        took = {}
        for motion in ("classic", "smooth"):
            saver = "C:\\savers\\Sliding %s.scr" % motion
            self.session.install(sliding_show(motion), saver)
            self.session.mouse_to(*ORIGIN)
            run = self.session.start(saver, "/s")
            try:
                self.session.find_window("Screen Saver Window")
                # Part of the way in: red at the left, not yet at the centre.
                self.assertTrue(wait_until(lambda: self.session.screen()[(2, 300)] == RED, 10), run.output())
                time.sleep(0.3)
                self.assertNotEqual(self.session.screen()[ORIGIN], RED, motion)
                began = time.monotonic()
                self.session.key("x")
                run.wait(10)
                took[motion] = time.monotonic() - began
            finally:
                run.kill()
        self.assertLess(took["smooth"], took["classic"] + 0.5, took)

    def test_a_key_while_the_saver_starts_ends_it_and_nothing_else_does(self):
        # Keys go to the program in front until the saver's window is up.
        front = front_program(self.session, self.probe)
        try:
            run = start_while_loading(self.session, SAVER)
            self.assertTrue(wait_until(lambda: self.session.screen()[ORIGIN] == RED, 20), run.output())
            self.saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))
            run = start_while_loading(self.session, SAVER)
            self.assertFalse(window_shown(self.session), "the window was up before the key")
            self.session.key("x")
            try:
                run.wait(10)
            except TimeoutError:
                run.kill()
                self.fail("the saver still ran 10 s after a key pressed while it started")
        finally:
            front.kill()

    def test_only_the_show_own_start_message_starts_it(self):
        # Red, green, blue, three seconds each: a restart would bring red back at once.
        slides = [make_picture("red-320.bmp", "xc:red"), make_picture("green-320.bmp", "xc:lime"),
                  make_picture("blue-320.bmp", "xc:blue")]
        cycle = SaverSession(self.session, "C:\\savers\\Cycle.scr")
        self.session.install(pack("cycle.exe", slides, "-e", "cut", "-s", "centered", "--transition", "0",
                                  "--sustain", "3"), cycle.saver)
        run = cycle.start()
        self.assertTrue(wait_until(lambda: self.session.screen()[ORIGIN] == GREEN, 10), run.output())
        code, output = self.session.run(self.probe, "post", "user")
        self.assertEqual(code, 0, output)
        time.sleep(1)
        self.assertEqual(self.session.screen()[ORIGIN], GREEN)
        cycle.assert_running_then_ended(self, run, lambda: self.session.key("x"))

    def test_a_close_request_from_outside_ends_the_show_without_a_password(self):
        run = self.saver.start()
        self.saver.assert_running_then_ended(self, run, lambda: self.session.run(self.probe, "post", "close"))

    def test_nt_family_never_asks_for_the_password(self):
        self.session.reg_add(SETTINGS_KEY, VALUE_NAME, "REG_BINARY", settings_record(PASSWORD_DIGEST))
        self.session.reg_add(DESKTOP_KEY, "ScreenSaveUsePassword", "REG_DWORD", "1")
        try:
            run = self.saver.start()
            time.sleep(max(0, 15.5 - (time.monotonic() - self.saver.shown_at)))
            self.saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))
        finally:
            self.session.wine("reg", "delete", SETTINGS_KEY, "/v", VALUE_NAME, "/f")


class PasswordTest(unittest.TestCase):
    """A system outside the NT family with a saver password and the switch on."""

    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("saver-password").__enter__()
        cls.session.reg_add(r"HKCU\Software\Wine", "Version", "REG_SZ", "win98")
        cls.session.install(slide_show(), SAVER)
        cls.session.reg_add(SETTINGS_KEY, VALUE_NAME, "REG_BINARY", settings_record(PASSWORD_DIGEST))
        cls.saver = SaverSession(cls.session)
        cls.probe = cls.session.install(os.path.join(WIN_BUILD, "saver_probe.exe"), "C:\\tests\\saver_probe.exe")

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def setUp(self):
        self.session.reg_add(DESKTOP_KEY, "ScreenSaveUsePassword", "REG_DWORD", "1")

    def after_grace(self, saver=None):
        shown_at = (saver or self.saver).shown_at
        time.sleep(max(0, 15.5 - (time.monotonic() - shown_at)))

    def test_input_in_the_first_15_seconds_needs_no_password(self):
        run = self.saver.start()
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))

    def test_prompt_cancel_resumes_wrong_keeps_right_ends(self):
        run = self.saver.start()
        self.after_grace()
        self.session.mouse_to(ORIGIN[0] + 150, ORIGIN[1])
        self.assertTrue(wait_until(self.saver.prompt_open, 10), run.output())
        time.sleep(1)  # the show notices the pause within a quarter second
        self.session.key("Escape")
        self.assertTrue(wait_until(lambda: not self.saver.prompt_open(), 10))
        self.assertTrue(run.running())
        # The show resumes with the next slide.
        self.assertTrue(wait_until(lambda: self.session.screen()[ORIGIN] == GREEN, 10))
        # Movement is measured from where the pointer was at the cancel.
        self.session.mouse_to(ORIGIN[0] + 150 + 100, ORIGIN[1] + 100)
        time.sleep(1)
        self.assertFalse(self.saver.prompt_open())
        self.session.mouse_to(ORIGIN[0] + 150 + 101, ORIGIN[1])
        self.assertTrue(wait_until(self.saver.prompt_open, 10))
        self.session.xdotool("type", "wrong")
        self.session.key("Return")
        time.sleep(1)
        self.assertTrue(self.saver.prompt_open())
        self.assertTrue(run.running())
        self.session.xdotool("type", PASSWORD)
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("Return"))

    def test_the_prompt_holds_a_smooth_pan_and_zoom_and_escape_lets_it_go_on(self):
        smooth = "C:\\savers\\Panning.scr"
        slide = make_picture("gradient-800.jpg", "gradient:red-blue", "800x600")
        self.session.install(pack("panning.exe", [slide, slide], "--motion", "smooth"), smooth)
        # Pan and Zoom (10), in over a second, a minute's movement.
        self.session.reg_add(SETTINGS_KEY, "PANNING", "REG_BINARY",
                             settings_record(PASSWORD_DIGEST, effect=10, transition=10, sustain=60))
        try:
            # The card's swap chain gives way to the prompt and comes back
            # (Wine's trace writes a backslash twice).
            for path, trace in [("software", r"in software (forced by Frames\\Software)"),
                                ("card", "through Direct3D 11")]:
                frames = self.session.card_frames() if path == "card" else contextlib.nullcontext()
                with self.subTest(path), frames:
                    self.prompt_over_pan_and_zoom(SaverSession(self.session, smooth),
                                                  "Diascope: smooth frames " + trace)
        finally:
            self.session.wine("reg", "delete", SETTINGS_KEY, "/v", "PANNING", "/f")

    def prompt_over_pan_and_zoom(self, saver, trace):
        self.session.mouse_to(*ORIGIN)
        run = self.session.start(saver.saver, "/s", traced=True)
        try:
            self.session.find_window("Screen Saver Window")
            self.assertTrue(wait_until(lambda: sum(self.session.screen()[ORIGIN]) > 100, 20), run.output())
            self.assertIn(trace, run.output())
            saver.shown_at = time.monotonic()
            self.after_grace(saver)
            moving = self.session.screen()
            time.sleep(0.5)
            self.assertNotEqual(band(self.session.screen(), 0, 120), band(moving, 0, 120))
            self.session.mouse_to(ORIGIN[0] + 150, ORIGIN[1])
            self.assertTrue(wait_until(saver.prompt_open, 10), run.output())
            time.sleep(0.5)
            held = self.session.screen()
            # The prompt's own face is on the screen, not the show drawn over it.
            prompt = dict(re.findall(r"^(\w+)=(-?\d+)", self.session.xdotool(
                "getwindowgeometry", "--shell", self.session.find_window("Enter Your Password")), re.M))
            inside = (int(prompt["X"]) + 8, int(prompt["Y"]) + int(prompt["HEIGHT"]) - 8)
            face = held[inside]
            self.assertTrue(face[0] == face[1] == face[2] > 150, face)
            time.sleep(1)
            self.assertEqual(band(self.session.screen(), 0, 120), band(held, 0, 120))
            self.session.key("Escape")
            self.assertTrue(wait_until(lambda: not saver.prompt_open(), 10))
            going_on = self.session.screen()
            # From where it stood, not a new slide or black, and moving again.
            self.assertLess(mean_difference(band(going_on, 0, 120), band(held, 0, 120)), 8)
            self.assertGreater(sum(going_on[ORIGIN]), 100)
            self.assertNotEqual(going_on[inside], face, "the prompt's place was not drawn again")
            time.sleep(0.5)
            self.assertNotEqual(band(self.session.screen(), 0, 120), band(going_on, 0, 120))
        finally:
            run.kill()

    def test_close_request_and_lost_activation_ask_for_the_password(self):
        run = self.saver.start()
        self.after_grace()
        self.session.run(self.probe, "post", "close")
        self.assertTrue(wait_until(self.saver.prompt_open, 10), run.output())
        self.session.key("Escape")
        self.assertTrue(wait_until(lambda: not self.saver.prompt_open(), 10))
        time.sleep(1)
        self.assertTrue(run.running())
        self.session.start(self.probe, "intrude", "1500")
        self.assertTrue(wait_until(self.saver.prompt_open, 10), run.output())
        time.sleep(2)  # the intruder has gone: the prompt still waits
        self.assertTrue(self.saver.prompt_open())
        self.assertTrue(run.running())
        self.session.xdotool("type", PASSWORD)
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("Return"))

    def test_focus_falling_to_the_root_window_asks_nothing_and_keys_still_reach_the_saver(self):
        # What a late focus notice does after a prompt has gone: the display's
        # focus on the root window makes Wine hand the foreground to the desktop.
        root = root_window(self.session)
        run = self.saver.start()
        self.after_grace()
        self.session.xdotool("windowfocus", root)
        time.sleep(2)
        self.assertFalse(self.saver.prompt_open())
        self.assertTrue(run.running())
        self.session.key("x")
        self.assertTrue(wait_until(self.saver.prompt_open, 10), run.output())
        self.session.xdotool("type", PASSWORD)
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("Return"))

    def test_prompt_gives_up_after_10_seconds_without_typing(self):
        run = self.saver.start()
        self.after_grace()
        self.session.key("x")
        self.assertTrue(wait_until(self.saver.prompt_open, 10))
        time.sleep(8)
        self.assertTrue(self.saver.prompt_open())
        self.assertTrue(wait_until(lambda: not self.saver.prompt_open(), 5))
        # Given up is cancelled: the saver runs on. With the switch off the next key ends it.
        self.session.wine("reg", "delete", DESKTOP_KEY, "/v", "ScreenSaveUsePassword", "/f")
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))

    def test_web_jump_key_asks_for_the_password_first(self):
        jump = SaverSession(self.session, "C:\\savers\\Jump.scr")
        self.session.install(slide_show("jump.exe", "-u", ADDRESS), jump.saver)
        self.session.reg_add(SETTINGS_KEY, "JUMP", "REG_BINARY", settings_record(PASSWORD_DIGEST, key=VK_F12))
        browser = web_fixtures.RecordingBrowser(self.session)
        run = jump.start()
        self.after_grace(jump)
        self.session.key("F12")
        self.assertTrue(wait_until(jump.prompt_open, 10))
        self.session.key("Escape")
        self.assertTrue(wait_until(lambda: not jump.prompt_open(), 10))
        time.sleep(1)
        self.assertTrue(run.running())
        self.assertEqual(browser.addresses(), [])
        self.session.key("F12")
        self.assertTrue(wait_until(jump.prompt_open, 10))
        self.session.xdotool("type", PASSWORD)
        jump.assert_running_then_ended(self, run, lambda: self.session.key("Return"))
        self.assertEqual(browser.wait_for_addresses(), [ADDRESS])

    def test_switch_as_string_or_zero_asks_nothing(self):
        for reg_type, data in [("REG_SZ", "1"), ("REG_DWORD", "0")]:
            with self.subTest(reg_type=reg_type, data=data):
                self.session.wine("reg", "delete", DESKTOP_KEY, "/v", "ScreenSaveUsePassword", "/f")
                self.session.reg_add(DESKTOP_KEY, "ScreenSaveUsePassword", reg_type, data)
                run = self.saver.start()
                self.after_grace()
                self.saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))


class WebJumpTest(unittest.TestCase):
    """The web-jump key opens the address, then the saver ends."""

    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("saver-web").__enter__()
        cls.browser = web_fixtures.RecordingBrowser(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def setUp(self):
        self.browser.clear()

    def saver(self, name, *options):
        saver = SaverSession(self.session, "C:\\savers\\%s.scr" % name)
        self.session.install(slide_show(name.lower() + ".exe", "-k", "F12", *options), saver.saver)
        return saver

    def test_address_goes_to_the_browser_and_only_on_the_web_jump_key(self):
        saver = self.saver("Web", "-u", ADDRESS)
        saver.assert_running_then_ended(self, saver.start(), lambda: self.session.key("x"))
        time.sleep(2)
        self.assertEqual(self.browser.addresses(), [])
        saver.assert_running_then_ended(self, saver.start(), lambda: self.session.key("F12"))
        self.assertEqual(self.browser.wait_for_addresses(), [ADDRESS])

    def test_planted_hyperlink_library_beside_the_saver_is_never_loaded(self):
        saver = self.saver("Planted", "-u", ADDRESS)
        folder = os.path.dirname(self.session.host_path(saver.saver))
        web_fixtures.plant_urlmon(folder)
        with web_fixtures.dll_overrides(self.session, "urlmon=n,b"):
            saver.assert_running_then_ended(self, saver.start(), lambda: self.session.key("F12"))
        self.assertFalse(web_fixtures.urlmon_loaded(folder))
        self.assertEqual(self.browser.wait_for_addresses(), [ADDRESS])

    def test_no_address_opens_nothing_and_the_saver_still_ends(self):
        saver = self.saver("NoAddress")
        saver.assert_running_then_ended(self, saver.start(), lambda: self.session.key("F12"))
        time.sleep(2)
        self.assertEqual(self.browser.addresses(), [])

    def test_online_client_is_offered_first(self):
        saver = self.saver("Client", "-u", ADDRESS)
        web_fixtures.install_fake_aol(self.session)
        try:
            for key, started in [("Escape", []), ("Return", ['"C:\\AOL test\\AOL.EXE"'])]:
                with self.subTest(key=key):
                    before = len(web_fixtures.aol_runs(self.session))
                    run = saver.start()
                    self.session.key("F12")
                    self.assertTrue(wait_until(lambda: saver.window_open("Visit Us Online"), 10), run.output())
                    saver.assert_running_then_ended(self, run, lambda: self.session.key(key))
                    if not started:
                        time.sleep(2)  # a client started by mistake would have written by now
                    runs = web_fixtures.wait_for_aol_runs(self.session, before + len(started))
                    self.assertEqual(runs[before:], started)
        finally:
            shutil.rmtree(self.session.host_path(web_fixtures.AOL_DIR))
        time.sleep(1)
        self.assertEqual(self.browser.addresses(), [])


class PreviewTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        blue = make_picture("blue-640.bmp", "xc:blue", "640x480")
        cls.show = pack("preview.exe", [blue], "-e", "cut", "-s", "centered", "--transition", "0", "-k", "F12",
                        "-u", ADDRESS)

    def test_preview_in_another_process_ignores_input_and_ends_with_its_area(self):
        with WineSession("saver-preview") as session:
            session.install(self.show, SAVER)
            browser = web_fixtures.RecordingBrowser(session)
            web_fixtures.install_fake_aol(session)
            host = session.install(os.path.join(WIN_BUILD, "preview_host.exe"), "C:\\tests\\preview_host.exe")
            # Keys (the web-jump key among them), clicks and a far movement go
            # to the saver's own window half way through.
            run = session.start(host, SAVER, "6000", "input")
            self.assertTrue(wait_until(lambda: "INPUT POSTED" in run.output(), 20), run.output())
            opened = wait_until(lambda: session.xdotool("search", "--name", "^Visit Us Online$").split(), 2)
            self.assertFalse(opened)
            self.assertEqual(run.wait(30), 0)
            output = run.output()
            time.sleep(1)
            self.assertEqual(browser.addresses(), [])
        self.assertIn("SAVER RUNNING BEFORE", output)
        self.assertIn("CHILD 1 0 0 160 120", output)
        after = output.split("SAVER ENDED ")
        self.assertEqual(len(after), 2, output)
        self.assertLess(int(after[1].split()[0]), 1000, output)

    def test_preview_goes_only_into_a_window_named_on_the_command_line(self):
        # The host's area is in front; "/p" without a window, or with one that
        # is gone, must not put the preview into it.
        with WineSession("saver-preview-named") as session:
            session.install(self.show, SAVER)
            host = session.install(os.path.join(WIN_BUILD, "preview_host.exe"), "C:\\tests\\preview_host.exe")
            for how in ("none", "gone"):
                with self.subTest(how=how):
                    run = session.start(host, SAVER, "3000", how)
                    self.assertEqual(run.wait(30), 0)
                    output = run.output()
                    self.assertIn("FOREGROUND 1", output)
                    self.assertIn("SAVER ENDED BEFORE", output)
                    self.assertIn("CHILD 0", output)
                    self.assertEqual(run.message_boxes(), [])

    def test_a_refused_attachment_ends_the_preview(self):
        with WineSession("saver-preview-refused") as session:
            code, output = session.run(check_program(session), "refused-area")
        self.assertEqual(code, 0, output)
        self.assertIn("ATTACHED 0", output)

    def test_preview_shows_the_layout_small(self):
        # Wine does not show what a process draws in a child of another
        # process's window, so the pixels are checked with the area made by
        # the saver window's own process.
        with WineSession("saver-preview-pixels") as session:
            show = session.install(self.show, "C:\\savers\\preview.scr")
            check = session.install(os.path.join(WIN_BUILD, "saver_window_check.exe"),
                                    "C:\\tests\\saver_window_check.exe")
            run = session.start(check, "preview", show, "6000")
            area = wait_until(lambda: "AREA" in run.output() and run.output(), 20)
            x0, y0 = map(int, area.split("AREA ")[1].split()[:2])
            self.assertTrue(wait_until(lambda: session.screen()[x0 + 80, y0 + 60] == BLUE, 20), run.output())
            screen = session.screen()
            # A 640x480 slide centred on 800x600, scaled by 160/800: 16,12 .. 144,108.
            for (x, y), colour in [((16, 12), BLUE), ((143, 107), BLUE), ((15, 12), BLACK), ((16, 11), BLACK),
                                   ((144, 107), BLACK), ((143, 108), BLACK), ((0, 0), BLACK), ((159, 119), BLACK)]:
                self.assertEqual(screen[x0 + x, y0 + y], colour, (x, y))
            self.assertEqual(run.wait(30), 0)
            output = run.output()
        destroyed = int(output.split("DESTROYING AREA ")[1].split()[0])
        ended = int(output.split("ENDED ")[1].split()[0])
        self.assertLess(ended - destroyed, 1000, output)


class WindowRulesTest(unittest.TestCase):
    """What only the saver's own process sees: which system commands pass to
    the default handling, and the pointer over the window."""

    def test_screen_saver_request_swallowed_and_pointer_hidden_full_screen_only(self):
        with WineSession("saver-rules") as session:
            check = check_program(session)
            for mode, pointer in [("full", "NONE"), ("preview", "ARROW")]:
                with self.subTest(mode=mode):
                    code, output = session.run(check, "rules", mode)
                    self.assertEqual(code, 0, output)
                    self.assertIn("PLAIN SCREENSAVE 1", output)  # the hook sees what would act
                    self.assertIn("SAVER SCREENSAVE 0 CLOSE 1", output)
                    self.assertIn("POINTER SHOWN " + pointer, output)
                    self.assertIn("POINTER ENDED ARROW", output)


class RepaintTest(unittest.TestCase):
    """Pixels the show does not draw are black again after anything touched
    them: the other monitor while the show runs, all of the window when there
    is no show."""

    def test_repaint_outside_the_show(self):
        shows = {
            "running": slide_show("primary-only.exe", "--monitors", "primary"),
            "smooth": slide_show("smooth-primary-only.exe", "--monitors", "primary", "--motion", "smooth"),
            "no-slides": with_records("no-slides.scr", [record(5, defaults()), record(0, b""), record(0, b""),
                                                        record(0, b""), record(0, b"")]),
        }
        # An 800x600 primary and a 640x480 monitor to its right.
        with WineSession("saver-repaint", monitors=[(800, 600), (640, 480)]) as session:
            check = check_program(session)
            # A smooth show puts its last frame back where the window was stained.
            for name, points in [("running", {"1000,200": "000000", "1439,479": "000000"}),
                                 ("smooth", {"400,300": "FF0000", "1000,200": "000000"}),
                                 ("no-slides", dict.fromkeys(["0,0", "400,300", "1000,200", "1439,479"], "000000"))]:
                with self.subTest(show=name):
                    show = session.install(shows[name], "C:\\savers\\%s.scr" % name)
                    code, output = session.run(check, "repaint", show, *points)
                    self.assertEqual(code, 0, output)
                    for point, colour in points.items():
                        self.assertIn("PIXEL %s %s" % (point, colour), output)


class PicturesOutliveTheThreadTest(unittest.TestCase):
    """Slides whose decoding outlasts the 5 s stop wait: the run still frees
    them only after the drawing thread has ended."""

    def run_guard(self, session, *args, exit_input=None):
        check = session.install(os.path.join(WIN_BUILD, "saver_window_check.exe"),
                                "C:\\tests\\saver_window_check.exe")
        run = session.start(check, "guard", *args)
        self.assertTrue(wait_until(lambda: "DECODING" in run.output(), 20), run.output())
        if exit_input:
            time.sleep(0.5)
            exit_input()
        try:
            run.wait(40)
        except TimeoutError:
            run.kill()
        return run.output().replace("\r", "")

    def test_every_exit_path_waits_for_the_thread(self):
        with WineSession("saver-guard") as session:
            inputs = {"key": lambda: session.key("x"), "click": lambda: session.xdotool("click", "1"),
                      "move": lambda: session.mouse_to(10, 10)}
            for name, action in inputs.items():
                with self.subTest(exit=name):
                    session.mouse_to(*ORIGIN)
                    output = self.run_guard(session, exit_input=action)
                    self.assertIn("DONE", output)
                    self.assertEqual(output.count("FREED SAFELY"), 2, output)
                    self.assertNotIn("VIOLATION", output)

    def test_the_check_catches_pictures_freed_too_early(self):
        with WineSession("saver-guard-early") as session:
            output = self.run_guard(session, "free-early", exit_input=lambda: session.key("x"))
        self.assertIn("VIOLATION", output)


if __name__ == "__main__":
    unittest.main()
