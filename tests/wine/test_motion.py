"""How transitions move on the screen, counted from outside: the pictures
that reach the X screen of a 1920x1080 display while the real saver plays,
one line per change (frame_sampler.c, through harness.WineSession)."""
import os
import re
import subprocess
import time
import unittest

from harness import FRAMES_KEY, FrameSampling, WineSession, Xvfb, wait_until
from payload_files import fixture_path, make_picture, pack

# A slide that stays this long is at rest: a classic step lasts 200 ms.
REST_MS = 1000
CARD_TRACE = "Diascope: smooth frames through Direct3D 11"
# Wine's trace writes a backslash twice.
FORCED_TRACE = r"Diascope: smooth frames in software (forced by Frames\\Software)"
NO_CARD_TRACE = "Diascope: smooth frames in software (no d3d11.dll)"
LOST = " failed (The graphics card stopped presenting frames)"
# With every device lost at its Nth frame, each way takes over from the one
# before it: a new device on the card, the system's software rasterizer, and
# last the software path. (Wine 8, asked for the rasterizer, says it has none
# and makes the same device as for the card.)
TAKEOVERS = [CARD_TRACE + " (a new device)", CARD_TRACE + " (software rasterizer)",
             "Diascope: smooth frames in software"]
RECOVERY_TRACES = [CARD_TRACE, CARD_TRACE + LOST, TAKEOVERS[0], TAKEOVERS[0] + LOST, TAKEOVERS[1],
                   TAKEOVERS[1] + LOST, TAKEOVERS[2]]
# Every 16th pixel of every 16th row is enough to see a blend or a shift.
GRID = 16


def grid_of(screen):
    """The screen's pixels on the grid, as one bytes of RGB triples."""
    row_bytes = screen.width * 3
    out = bytearray()
    for y in range(0, screen.height, GRID):
        row = screen.raw[y * row_bytes:(y + 1) * row_bytes]
        for x in range(0, screen.width, GRID):
            out += row[x * 3:x * 3 + 3]
    return bytes(out)


def blend_misfit(mixed, first, second):
    """How far a frame is from the best blend of two others: the blend's
    share of the second and the largest difference, in levels, left."""
    moved = [(b - a, m - a) for a, b, m in zip(first, second, mixed) if abs(b - a) > 16]
    share = sum(d * m for d, m in moved) / sum(d * d for d, m in moved)
    return share, max(abs(a + share * (b - a) - m) for a, b, m in zip(first, second, mixed))


def first_way_in(frames):
    """The frames of the first slide's way in: from the first change of the
    screen through the first picture at rest after it."""
    rests = frames.at_rest(REST_MS, 1)
    if not rests:
        raise AssertionError("no slide came to rest: %d changes" % len(frames))
    return frames[1:rests[0] + 1]


def show(name, effect, motion, slides):
    return pack(name, slides, "--motion", motion, "-e", effect, "-s", "scale-to-fit", "--transition", "20",
                "--sustain", "3")


class FrameSamplerTest(unittest.TestCase):
    def test_each_picture_is_seen_once_with_its_brightness_and_black_share(self):
        half = fixture_path("sampler-half.png")  # black on the left, white on the right
        subprocess.run(["convert", "-size", "160x240", "xc:black", "xc:white", "+append", half], check=True)
        grey = make_picture("sampler-grey.png", "xc:#404040")
        xvfb = Xvfb(320, 240)
        samplings = []
        try:
            env = dict(os.environ, DISPLAY=xvfb.display)
            samplings = [FrameSampling(env, 2.5), FrameSampling(env, 2.5, region=(160, 0, 160, 240))]
            for picture in (half, grey):
                time.sleep(0.5)
                # It ends with status 1 even when it drew: the sampler says what it did.
                subprocess.run(["display", "-window", "root", picture], env=env, timeout=30)
            seen = {"whole": samplings[0].frames(), "right half": samplings[1].frames()}
        finally:
            for sampling in samplings:
                sampling.stop()
            xvfb.stop()
        # The root starts black.
        expected = {"whole": [(0, 1), (127.5, 0.5), (64, 0)], "right half": [(0, 1), (255, 0), (64, 0)]}
        self.assertEqual({name: [(frame.mean, frame.black) for frame in frames] for name, frames in seen.items()},
                         expected)
        for frames in seen.values():
            self.assertEqual(len({frame.hash for frame in frames}), 3)


class MotionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("motion", width=1920, height=1080).__enter__()
        # The saver's trace says which way its smooth frames are drawn.
        cls.session.env["WINEDEBUG"] += ",+debugstr"
        # 16:9, so a slide at rest covers the screen: a black frame can only be
        # the effect's own.
        cls.slides = [make_picture("motion-warm.bmp", "gradient:yellow-white", "640x360"),
                      make_picture("motion-cool.bmp", "gradient:cyan-white", "640x360")]

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def play(self, saver_file, seconds):
        """The screen's changes over seconds from just before the saver starts."""
        saver = self.session.install_saver(saver_file)
        self.session.mouse_to(960, 540)
        sampling = self.session.start_sampling(seconds)
        run = self.session.start(saver, "/s")
        frames = sampling.frames()
        self.assertTrue(run.running(), "the saver ended early:\n" + run.output())
        self.session.key("x")
        self.assertTrue(wait_until(lambda: not run.running(), 10), "the saver did not end on a key")
        return frames

    def distinct_pictures_of_a_slide_left_right(self, motion):
        frames = self.play(show("motion-slide-%s.exe" % motion, "slide-left-right", motion, self.slides), 8)
        return len({frame.hash for frame in first_way_in(frames)})

    def test_a_classic_slide_left_right_of_two_seconds_shows_its_eleven_steps(self):
        self.assertEqual(self.distinct_pictures_of_a_slide_left_right("classic"), 11)

    def test_a_smooth_slide_left_right_of_two_seconds_shows_at_least_thirty_pictures(self):
        self.assertGreaterEqual(self.distinct_pictures_of_a_slide_left_right("smooth"), 30)

    def test_a_cross_fade_shows_no_black_between_two_slides(self):
        frames = self.play(show("motion-cross-fade.exe", "cross-fade", "smooth", self.slides), 14)
        rests = frames.at_rest(REST_MS, 1)
        self.assertGreaterEqual(len(rests), 2, "the second slide did not come to rest: %d changes" % len(frames))
        first, second = frames[rests[0]], frames[rests[1]]
        self.assertNotEqual(first.hash, second.hash)
        # A blend of the two stays about as bright as the darker of them; the
        # classic way out and in passes through a black screen.
        floor = 0.8 * min(first.mean, second.mean)
        darkest = min(frames[rests[0]:rests[1] + 1], key=lambda frame: frame.mean)
        self.assertGreaterEqual(darkest.mean, floor, darkest)

    def cross_fade_pictures(self, name):
        """The first slide at rest, the pictures of the fade and the second at
        rest, read back from the screen, and the saver's output."""
        saver = self.session.install_saver(show(name, "cross-fade", "smooth", self.slides))
        self.session.mouse_to(960, 540)
        run = self.session.start(saver, "/s")
        rests, fade = [], []
        deadline = time.monotonic() + 30
        previous = None
        try:
            while len(rests) < 2 and time.monotonic() < deadline and run.running():
                grid = grid_of(self.session.screen())
                if grid == previous and any(grid) and (not rests or grid != rests[-1]):
                    rests.append(grid)
                elif rests and grid != rests[-1] and grid != previous:
                    fade.append(grid)
                previous = grid
            self.assertTrue(run.running(), "the saver ended early:\n" + run.output())
        finally:
            self.session.key("x")
            self.assertTrue(wait_until(lambda: not run.running(), 10), "the saver did not end on a key")
        self.assertEqual(len(rests), 2, "no two slides at rest were seen")
        return rests, fade, run.output()

    def test_the_cards_frames_reach_the_screen_and_equal_the_software_paths(self):
        with self.session.card_frames():
            card_rests, card_fade, card_output = self.cross_fade_pictures("motion-card-fade.exe")
        self.assertIn(CARD_TRACE, card_output)
        soft_rests, _, soft_output = self.cross_fade_pictures("motion-software-fade.exe")
        self.assertIn(FORCED_TRACE, soft_output)
        for card, soft in zip(card_rests, soft_rests):
            self.assertLessEqual(max(abs(a - b) for a, b in zip(card, soft)), 3)
        # Each picture of the fade is the software path's blend of the two
        # slides at its moment, within a few levels.
        between = [grid for grid in card_fade if 0.2 < blend_misfit(grid, *soft_rests)[0] < 0.8]
        self.assertTrue(between, "no picture between the two slides was read back")
        for grid in between:
            self.assertLessEqual(blend_misfit(grid, *soft_rests)[1], 4)

    def first_rest_with_clock(self, name):
        """The screen with the first slide at rest under the clock, and the saver's output."""
        saver = self.session.install_saver(pack(name, self.slides, "--motion", "smooth", "-e", "cross-fade", "-s",
                                                "scale-to-fit", "--sustain", "10", "--clock", "time"))
        self.session.mouse_to(960, 540)
        run = self.session.start(saver, "/s")
        try:
            shots = []
            self.assertTrue(wait_until(lambda: shots.append(self.session.screen()) or
                                       len(shots) > 1 and shots[-1].raw == shots[-2].raw and any(shots[-1].raw), 30),
                            "the slide did not come to rest")
            return shots[-1], run.output()
        finally:
            self.session.key("x")
            self.assertTrue(wait_until(lambda: not run.running(), 10), "the saver did not end on a key")

    def test_the_cards_clock_equals_the_software_paths(self):
        # The clock moves and its text changes each minute: both slides at
        # rest are taken within one.
        if time.time() % 60 > 35:
            time.sleep(60.5 - time.time() % 60)
        with self.session.card_frames():
            card, card_output = self.first_rest_with_clock("motion-card-clock.exe")
        self.assertIn(CARD_TRACE + "\\n", card_output)
        soft, soft_output = self.first_rest_with_clock("motion-software-clock.exe")
        self.assertIn(FORCED_TRACE, soft_output)

        def plate(screen):
            # Both slides are at full green everywhere; the plate darkens it,
            # and the text on it is lit back no further than the plate's padding.
            xs, ys = [], []
            for y in range(0, screen.height // 4):
                row = screen.raw[y * screen.width * 3:(y + 1) * screen.width * 3]
                for x in range(screen.width // 2, screen.width):
                    if row[x * 3 + 1] < 200:
                        xs.append(x)
                        ys.append(y)
            return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None

        box = plate(card)
        self.assertIsNotNone(box, "no clock in the card's frame")
        self.assertEqual(box, plate(soft))
        left, top, right, bottom = box
        worst = max(abs(a - b) for y in range(top - 2, bottom + 2) for a, b in
                    zip(card.raw[(y * card.width + left - 2) * 3:(y * card.width + right + 2) * 3],
                        soft.raw[(y * soft.width + left - 2) * 3:(y * soft.width + right + 2) * 3]))
        self.assertLessEqual(worst, 3)
        # Text was drawn on the plate, not only the plate.
        self.assertTrue(any(card[x, y][1] > 200 for y in range(top, bottom) for x in range(left, right)))

    def test_without_a_card_the_show_plays_its_fade_in_software(self):
        overrides = self.session.env["WINEDLLOVERRIDES"]
        self.session.env["WINEDLLOVERRIDES"] = overrides + ";d3d11=d"  # as if the system had none
        try:
            with self.session.card_frames():
                rests, fade, output = self.cross_fade_pictures("motion-no-card-fade.exe")
        finally:
            self.session.env["WINEDLLOVERRIDES"] = overrides
        self.assertIn(NO_CARD_TRACE, output)
        self.assertGreaterEqual(len(fade), 2, "the fade between the slides was not seen")

    def test_each_way_lost_in_a_cross_fade_gives_way_to_the_next_which_goes_on_without_black(self):
        saver = self.session.install_saver(pack("motion-card-lost.exe", self.slides, "--motion", "smooth", "-e",
                                                "cross-fade", "-s", "scale-to-fit", "--transition", "20",
                                                "--sustain", "2"))
        # Past the first slide's way in (at most 121 frames at 60 Hz): each
        # device is lost in a fade between two bright slides, where any black
        # would show.
        self.session.reg_add(FRAMES_KEY, "Card Lost At", "REG_DWORD", "130")
        taken = {}
        try:
            with self.session.card_frames():
                self.session.mouse_to(960, 540)
                # Each way draws a number of frames, not of seconds: on a busy
                # machine they take longer, and the sampling goes on until the
                # last way has had time to bring a slide to rest.
                sampling = self.session.start_sampling(60)
                run = self.session.start(saver, "/s")

                def note_takeovers():
                    now = time.monotonic()
                    for line in set(TAKEOVERS) - set(taken):
                        if line + "\\n" in run.output():
                            taken[line] = now
                    return len(taken) == len(TAKEOVERS) or not run.running()
                wait_until(note_takeovers, 50, step=0.02)
                time.sleep(5)  # the rest of the fade (2 s) and a slide at rest (2 s)
                frames = sampling.end()
                self.assertTrue(run.running(), "the saver ended early:\n" + run.output())
                self.session.key("x")
                self.assertTrue(wait_until(lambda: not run.running(), 10), "the saver did not end on a key")
        finally:
            self.session.wine("reg", "delete", FRAMES_KEY, "/v", "Card Lost At", "/f")
        output = run.output()
        self.assertEqual(re.findall(r'"(Diascope: smooth frames[^"]*?)\\n"', output), RECOVERY_TRACES, output)
        self.assertEqual(len(taken), len(TAKEOVERS), output)
        taken_ms = [(taken[line] - frames.start) * 1000 for line in TAKEOVERS]
        rests = frames.at_rest(REST_MS, 1)
        self.assertTrue(rests and frames[rests[0]].ms < taken_ms[0], "no slide at rest before the loss: %s" % rests)
        # Each way goes on with the fade from where it was, and the last comes to rest.
        for since, until in zip(taken_ms, taken_ms[1:] + [frames.seconds * 1000]):
            moving = {frame.hash for frame in frames if since < frame.ms < until}
            self.assertGreaterEqual(len(moving), 2, "the show did not go on after %d ms" % since)
        later = [i for i in rests if frames[i].ms > taken_ms[-1]]
        self.assertTrue(later, "no slide came to rest in software")
        # Never darker than a blend of the two slides for longer than a frame.
        floor = 0.8 * min(frames[i].mean for i in rests)
        for i in range(rests[0], later[0]):
            if frames[i].mean < floor:
                self.assertLessEqual(frames[i + 1].ms - frames[i].ms, 20, frames[i])

    def test_a_window_that_covered_the_card_s_slide_at_rest_goes_and_uncovers_it(self):
        with self.session.card_frames():
            saver = self.session.install_saver(pack("motion-card-covered.exe", self.slides, "--motion", "smooth", "-e",
                                                    "cross-fade", "-s", "scale-to-fit", "--sustain", "10"))
            self.session.mouse_to(960, 540)
            run = self.session.start(saver, "/s")
            cover = None
            try:
                shots = []
                self.assertTrue(wait_until(lambda: shots.append(grid_of(self.session.screen())) or
                                           len(shots) > 1 and shots[-1] == shots[-2] and any(shots[-1]), 20),
                                "the slide did not come to rest")
                at_rest = self.session.screen()
                red = make_picture("motion-cover.png", "xc:red", "400x300")
                # An X window of another program, which takes no input from the saver.
                cover = subprocess.Popen(["display", "-geometry", "+100+100", red], env=self.session.env)
                self.assertTrue(wait_until(lambda: self.session.screen()[300, 250] == (255, 0, 0), 10))
                cover.kill()
                cover.wait()
                self.assertTrue(wait_until(lambda: self.session.screen()[300, 250] == at_rest[300, 250], 1),
                                "the covered part stayed as the window left it")
                self.assertIn(CARD_TRACE, run.output())
            finally:
                if cover:
                    cover.kill()
                    cover.wait()
                self.session.key("x")
                self.assertTrue(wait_until(lambda: not run.running(), 10), "the saver did not end on a key")


if __name__ == "__main__":
    unittest.main()
