"""The demo's own choices, without Wine: how it names its full-screen
screenshots, and that its sample slides carry the colours they are made for."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                                "scripts"))
import demo  # noqa: E402


class FrameKindsTest(unittest.TestCase):
    def test_a_frame_is_a_transition_only_when_it_differs_from_the_rest_around_it(self):
        # One letter a picture; r: rest, t: transition.
        cases = [
            ("AAAxyBBB", "rrrttrrr"),  # the last frame before a change is still at rest
            ("AAxAA", "rrtrr"),
            ("AAxA", "rrtr"),  # a lone frame equal to the rest before it
            ("xAA", "trr"),  # the first slide coming in
            ("AAAA", "rrrr"),
        ]
        for frames, kinds in cases:
            with self.subTest(frames=frames):
                got = demo.frame_kinds(list(frames))
                self.assertEqual("".join(kind[0] for kind in got), kinds)


def share_near(path, colour, tolerance=12):
    """The share of a picture's pixels within tolerance of colour (#rrggbb) in
    every channel."""
    want = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE).stdout
    near = sum(1 for k in range(0, len(raw), 3) if all(abs(raw[k + c] - want[c]) <= tolerance for c in range(3)))
    return near / (len(raw) // 3)


class SampleSlidesTest(unittest.TestCase):
    def test_each_sample_shows_its_colour(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        _, paths = demo.make_slides(folder)
        for (name, _, _, colour), path in zip(demo.SAMPLES, paths):
            if colour:
                with self.subTest(name):
                    self.assertGreater(share_near(path, colour), 0.02)


if __name__ == "__main__":
    unittest.main()
