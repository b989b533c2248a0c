"""How transitions move on the screen, counted from outside: the pictures
that reach the X screen of a 1920x1080 display while the real saver plays,
one line per change (frame_sampler.c, through harness.WineSession)."""
import os
import subprocess
import time
import unittest

from harness import FrameSampling, WineSession, Xvfb, wait_until
from payload_files import fixture_path, make_picture, pack

# A slide that stays this long is at rest: a classic step lasts 200 ms.
REST_MS = 1000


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


if __name__ == "__main__":
    unittest.main()
