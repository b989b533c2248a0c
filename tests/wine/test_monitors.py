"""The full-screen saver on two monitors side by side (an 800x600 primary and a
640x480 to its right), in each of the author's monitor modes: only the
primary plays and the other stays black; both show the same slide, each
placed for its own size; or each runs its own show. Input anywhere, and the
password prompt, act on both at once."""
import os
import re
import time
import unittest

from harness import WIN_BUILD, WineSession, wait_until
from payload_files import make_picture, pack
from test_saver import (BLACK, DESKTOP_KEY, ORIGIN, PASSWORD, PASSWORD_DIGEST, RED, SAVER, SETTINGS_KEY,
                        VALUE_NAME, SaverSession, settings_record, slide_show)

CARD_TRACE = "Diascope: smooth frames through Direct3D 11"
PRIMARY = (800, 600)
SECOND = (640, 480)
GREEN = (0, 255, 0)
SECOND_CENTRE = (1120, 240)


def wide_show(mode, sustain=60, motion="classic"):
    """Red then green, 400x200, scaled to fit: 800x400 from row 100 on the
    primary, 640x320 from row 80 on the second monitor."""
    red = make_picture("red-400x200.bmp", "xc:red", "400x200")
    green = make_picture("green-400x200.bmp", "xc:lime", "400x200")
    return pack("wide-%s-%d-%s.exe" % (mode, sustain, motion), [red, green], "--monitors", mode, "-e", "cut",
                "-s", "scale-to-fit", "--placement", "whole", "--transition", "0", "--sustain", str(sustain),
                "--motion", motion)


class TwoMonitorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("monitors", monitors=[PRIMARY, SECOND]).__enter__()
        cls.probe = cls.session.install(os.path.join(WIN_BUILD, "saver_probe.exe"), "C:\\tests\\saver_probe.exe")

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def install(self, show):
        """Each show under its own name: the settings a saver keeps are by name."""
        saver = "C:\\savers\\%s.scr" % os.path.splitext(os.path.basename(show))[0]
        self.session.install(show, saver)
        return saver

    def start(self, show, first=RED, traced=False):
        return SaverSession(self.session, self.install(show)).start(first, traced)

    def test_primary_mode_shows_on_the_primary_and_black_on_the_other(self):
        before = self.session.screen()
        # The root's pattern shows where no window is; the saver must hide it.
        block = [before[(x, y)] for x in (1000, 1001) for y in (200, 201)]
        self.assertTrue(any(p != BLACK for p in block), block)
        run = self.start(slide_show("primary.exe", "--monitors", "primary"))
        screen = self.session.screen()
        for point, colour in [((240, 180), RED), ((559, 419), RED), ((239, 180), BLACK), ((560, 420), BLACK),
                              ((799, 599), BLACK), ((800, 0), BLACK), ((1439, 479), BLACK)]:
            self.assertEqual(screen[point], colour, point)
        self.assertEqual([screen[(x, y)] for x in (1000, 1001) for y in (200, 201)], [BLACK] * 4)
        SaverSession(self.session).assert_running_then_ended(self, run, lambda: self.session.key("x"))

    def test_same_mode_shows_one_slide_on_both_each_placed_for_its_monitor(self):
        for motion in ("classic", "smooth"):
            with self.subTest(motion=motion):
                self.check_same_mode(motion)

    def check_same_mode(self, motion):
        # Not forced: a smooth show draws through the card on both monitors.
        with self.session.card_frames():
            run = self.start(wide_show("same", sustain=3, motion=motion), traced=True)
        try:
            if motion == "smooth":
                self.assertIn(CARD_TRACE, run.output())
            # Both red, then both green: the same slide at the same moment.
            for colour in (RED, GREEN):
                def both():
                    screen = self.session.screen()
                    return screen[ORIGIN] == colour and screen[SECOND_CENTRE] == colour and screen

                screen = wait_until(both, 15)
                self.assertTrue(screen, "both monitors never showed %s:\n%s" % (colour, run.output()))
                for point, want in [((400, 99), BLACK), ((400, 100), colour), ((400, 499), colour),
                                    ((400, 500), BLACK), ((1120, 79), BLACK), ((1120, 80), colour),
                                    ((800, 240), colour), ((1439, 399), colour), ((1120, 400), BLACK)]:
                    self.assertEqual(screen[point], want, point)
            # The monitors never disagree for longer than a change of slide takes.
            disagreements = 0
            for _ in range(12):
                screen = self.session.screen()
                if screen[ORIGIN] != screen[SECOND_CENTRE]:
                    time.sleep(0.05)
                    screen = self.session.screen()
                    disagreements += screen[ORIGIN] != screen[SECOND_CENTRE]
                time.sleep(0.4)
            self.assertEqual(disagreements, 0)
        finally:
            run.kill()

    def start_card_fades(self):
        """A smooth same show of cross-fades, red and green (through the card
        while the caller clears the forcing value: each layout reads it)."""
        red = make_picture("red-400x200.bmp", "xc:red", "400x200")
        green = make_picture("green-400x200.bmp", "xc:lime", "400x200")
        show = pack("card-same.exe", [red, green], "--monitors", "same", "-e", "cross-fade", "-s", "scale-to-fit",
                    "--placement", "whole", "--transition", "20", "--sustain", "2", "--motion", "smooth")
        saver = self.install(show)
        self.session.mouse_to(*ORIGIN)
        return self.session.start(saver, "/s", traced=True)

    def assert_fades_in_step_on_both(self, run, seconds):
        """Over seconds, each monitor shows its fades, presented together."""
        # The whole screen and each monitor's part of it: shows presented
        # together change the whole as often as each part, shows put one
        # after the other twice as often.
        regions = {"whole": None, "primary": (0, 0) + PRIMARY, "second": (PRIMARY[0], 0) + SECOND}
        samplings = {name: self.session.start_sampling(seconds, region) for name, region in regions.items()}
        changes = {name: sampling.frames() for name, sampling in samplings.items()}
        self.assertTrue(run.running(), "the saver ended early:\n" + run.output())
        counts = {name: len({frame.hash for frame in frames}) for name, frames in changes.items()}
        # A fade of two seconds on each monitor, at least a few pictures a second.
        self.assertGreaterEqual(min(counts["primary"], counts["second"]), 10, (counts, self.card_traces(run)))
        self.assertLessEqual(counts["whole"], 1.2 * max(counts["primary"], counts["second"]) + 2,
                             (counts, self.card_traces(run)))

    def card_traces(self, run):
        return re.findall(r'"(Diascope: [^"]*?)\\n"', run.output())

    def test_a_smooth_same_show_through_the_card_reaches_both_monitors_in_step(self):
        with self.session.card_frames():
            run = self.start_card_fades()
            try:
                self.assert_fades_in_step_on_both(run, 12)
            finally:
                run.kill()
        self.assertEqual(self.card_traces(run), [CARD_TRACE] * 2, run.output())

    def test_a_display_change_lays_the_card_s_shows_out_again_through_the_card(self):
        with self.session.card_frames():
            run = self.start_card_fades()
            try:
                self.assertTrue(wait_until(lambda: self.session.screen()[SECOND_CENTRE] != BLACK, 20), run.output())
                code, output = self.session.run(self.probe, "post", "moved-displaychange")
                self.assertEqual(code, 0, output)
                # Covered again from row 100 on the primary, the window back at 0,0.
                def covered():
                    screen = self.session.screen()
                    return (screen[(400, 99)] == BLACK and screen[(400, 100)] != BLACK and
                            screen[SECOND_CENTRE] != BLACK)
                self.assertTrue(wait_until(lambda: len(self.card_traces(run)) >= 4 and covered(), 20), run.output())
                self.assert_fades_in_step_on_both(run, 8)
            finally:
                run.kill()
        # Each layout's two shows on a new swap chain of the card, never GDI.
        self.assertEqual(self.card_traces(run), [CARD_TRACE] * 4, run.output())

    def test_each_mode_starts_the_second_monitor_one_slide_further_on(self):
        run = self.start(wide_show("each", sustain=3))
        try:
            for primary, second in [(RED, GREEN), (GREEN, RED)]:
                def shown():
                    screen = self.session.screen()
                    return screen[ORIGIN] == primary and screen[SECOND_CENTRE] == second and screen

                self.assertTrue(wait_until(shown, 15), "never %s beside %s:\n%s" % (primary, second, run.output()))
        finally:
            run.kill()

    def test_a_display_change_ends_nothing(self):
        for change, first in [("displaychange", "kept"), ("moved-displaychange", "laid out again")]:
            with self.subTest(layout=first):
                run = self.start(wide_show("each"))
                code, output = self.session.run(self.probe, "post", change)
                self.assertEqual(code, 0, output)
                # Kept, or covered again from the first slides on: red beside
                # green, from row 100 on the primary as before the change.
                def covered():
                    screen = self.session.screen()
                    return (screen[ORIGIN], screen[SECOND_CENTRE], screen[(400, 99)], screen[(400, 100)]) == (
                        RED, GREEN, BLACK, RED)

                time.sleep(1)
                self.assertTrue(wait_until(covered, 15), run.output())
                SaverSession(self.session).assert_running_then_ended(self, run, lambda: self.session.key("x"))

    def test_input_over_the_second_monitor_ends_the_saver_within_a_second_in_every_mode(self):
        start = (1000, 200)
        inputs = [("key", lambda: self.session.key("x")),
                  ("click", lambda: self.session.click()),
                  # 100 pixels in both axes is no exit; 101 in one is.
                  ("move", lambda: self.session.mouse_to(start[0] + 101, start[1] + 100))]
        for mode in ("primary", "same", "each"):
            for name, action in inputs:
                with self.subTest(mode=mode, input=name):
                    saver = self.install(wide_show(mode))
                    self.session.mouse_to(*start)
                    run = self.session.start(saver, "/s")
                    first = wait_until(lambda: self.session.screen()[ORIGIN] == RED, 20)
                    self.assertTrue(first, run.output())
                    self.session.mouse_to(start[0] + 100, start[1] + 100)
                    time.sleep(0.5)
                    self.assertTrue(run.running(), run.output())
                    action()
                    began = time.monotonic()
                    try:
                        run.wait(10)
                    except TimeoutError:
                        run.kill()
                        self.fail("still running 10 s after the input")
                    self.assertLess(time.monotonic() - began, 1.0)


class TwoMonitorPasswordTest(unittest.TestCase):
    """A system outside the NT family with a saver password and the switch on."""

    def test_one_prompt_pauses_both_shows_and_escape_resumes_both(self):
        with WineSession("monitors-password", monitors=[PRIMARY, SECOND]) as session:
            session.reg_add(r"HKCU\Software\Wine", "Version", "REG_SZ", "win98")
            session.install(wide_show("each"), SAVER)
            session.reg_add(SETTINGS_KEY, VALUE_NAME, "REG_BINARY", settings_record(PASSWORD_DIGEST))
            session.reg_add(DESKTOP_KEY, "ScreenSaveUsePassword", "REG_DWORD", "1")
            saver = SaverSession(session)
            run = saver.start()
            try:
                time.sleep(max(0, 15.5 - (time.monotonic() - saver.shown_at)))
                session.mouse_to(1000, 200)
                self.assertTrue(wait_until(saver.prompt_open, 10), run.output())
                time.sleep(1)  # the shows notice the pause within a quarter second
                prompts = session.xdotool("search", "--onlyvisible", "--name", "^Enter Your Password$").split()
                self.assertEqual(len(prompts), 1)
                # Both shows are paused: the monitor without the prompt is blank.
                self.assertEqual(session.screen()[SECOND_CENTRE], BLACK)
                session.key("Escape")
                self.assertTrue(wait_until(lambda: not saver.prompt_open(), 10))
                # Each goes on with its next slide.
                resumed = wait_until(lambda: (lambda s: s[ORIGIN] == GREEN and s[SECOND_CENTRE] == RED)(
                    session.screen()), 10)
                self.assertTrue(resumed, run.output())
                self.assertTrue(run.running())
                session.mouse_to(1000 + 101 + 150, 200)
                self.assertTrue(wait_until(saver.prompt_open, 10))
                session.xdotool("type", PASSWORD)
                saver.assert_running_then_ended(self, run, lambda: session.key("Return"))
            finally:
                run.kill()


if __name__ == "__main__":
    unittest.main()
