"""Slides larger than the screen under the saver's two placements on an
800x600 screen: shown whole (shrunk, centred along the direction they do not
fill), or by the classic rule from the top-left corner at their own size; and
two portrait slides in a row shown side by side, each whole in its half."""
import unittest

from harness import WineSession, wait_until
from payload_files import fixture_path, make_picture, pack
from test_saver import ORIGIN, SAVER
import subprocess

RED, LIME, BLUE, YELLOW, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 0, 0)


def quadrants(name, width, height):
    """Red, lime / blue, yellow quarters: which part shows, and where, is seen at once."""
    path = fixture_path(name)
    w, h = width // 2, height // 2
    target = ("BMP3:" + path) if name.endswith(".bmp") else path
    subprocess.run(["convert", "-size", "%dx%d" % (w, h), "xc:red", "xc:lime", "+append", "(", "-size",
                    "%dx%d" % (w, h), "xc:blue", "xc:yellow", "+append", ")", "-append", target], check=True)
    return path


def near(colour, want, tolerance=10):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


def show_of(placement, pairs=False):
    slides = [quadrants("quad-1600x1200.jpg", 1600, 1200), quadrants("quad-1600x1000.bmp", 1600, 1000),
              quadrants("quad-1200x600.jpg", 1200, 600)]
    options = ["--placement", placement, "-e", "cut", "-s", "scale-to-fit", "--transition", "0", "--sustain", "3"]
    if pairs:
        slides += [quadrants("quad-600x1000.jpg", 600, 1000), quadrants("quad-300x600.bmp", 300, 600)]
        options.append("--pairs")
    return pack("placement-%s.exe" % placement, slides, *options)


class PlacementTest(unittest.TestCase):
    def run_show(self, placement, expected, pairs=False):
        """expected: for each slide in turn, (pixel, colour) pairs that all hold
        while it rests."""
        with WineSession("placement-" + placement) as session:
            session.install(show_of(placement, pairs), SAVER)
            session.mouse_to(*ORIGIN)
            run = session.start(SAVER, "/s")
            try:
                for number, points in enumerate(expected, 1):
                    def matches():
                        screen = session.screen()
                        return all(near(screen[p], c) for p, c in points) and screen

                    screen = wait_until(matches, 30)
                    if not screen:
                        screen = session.screen()
                        self.fail("slide %d never showed as expected; seen %s:\n%s" %
                                  (number, [(p, screen[p], c) for p, c in points], run.output()))
            finally:
                run.kill()

    def test_whole_shrinks_and_centres_along_the_free_direction_and_pairs_portrait_slides(self):
        self.run_show("whole", [
            # 1600x1200 JPEG: the whole screen, every quarter seen.
            [((2, 2), RED), ((797, 2), LIME), ((2, 597), BLUE), ((797, 597), YELLOW), ((200, 150), RED),
             ((600, 450), YELLOW)],
            # 1600x1000 BMP: the screen's width, 500 rows from row 50.
            [((400, 49), BLACK), ((0, 50), RED), ((799, 50), LIME), ((0, 549), BLUE), ((799, 549), YELLOW),
             ((400, 550), BLACK), ((200, 200), RED), ((600, 400), YELLOW)],
            # 1200x600 JPEG: 800x400 from row 100.
            [((400, 97), BLACK), ((2, 103), RED), ((797, 103), LIME), ((2, 496), BLUE), ((797, 496), YELLOW),
             ((400, 503), BLACK), ((200, 200), RED)],
            # Two portrait slides side by side in the halves: 600x1000 shrunk
            # to 360x600 from column 20, 300x600 at its size from column 450.
            [((10, 300), BLACK), ((23, 3), RED), ((377, 3), LIME), ((23, 596), BLUE), ((377, 596), YELLOW),
             ((400, 300), BLACK), ((453, 3), RED), ((746, 3), LIME), ((453, 596), BLUE), ((746, 596), YELLOW),
             ((790, 300), BLACK)],
        ], pairs=True)

    def test_classic_shows_the_top_left_part_at_its_own_size(self):
        self.run_show("as-specified", [
            # Only the red quarter fits on the screen.
            [((0, 0), RED), ((799, 599), RED), ((400, 300), RED)],
            # Red down to row 499, then the blue quarter.
            [((0, 0), RED), ((799, 499), RED), ((0, 500), BLUE), ((799, 599), BLUE)],
            # The red quarter 600x300, lime to its right, blue below.
            [((0, 0), RED), ((597, 297), RED), ((603, 100), LIME), ((100, 303), BLUE), ((799, 599), YELLOW)],
        ])


if __name__ == "__main__":
    unittest.main()


class CaptionTest(unittest.TestCase):
    def test_a_caption_plate_sits_in_the_chosen_corner_of_the_photo_and_the_clock_in_the_top_right(self):
        # A yellow photo filling the 800x600 screen, captioned with its name:
        # lines 20 pixels tall (600 / 30), the plate 10 in from the slide's
        # bottom-right corner, 3 above and below the text. The clock's lines
        # are 13 tall, its plate 19 in from the screen's top right, give or
        # take the 6 it moves by each minute.
        photo = make_picture("Harbour.jpg", "xc:yellow", "800x600")
        saver = pack("caption.exe", [photo], "--motion", "smooth", "--caption", "name", "--clock", "time",
                     "-e", "cut", "--transition", "0", "--sustain", "30")
        with WineSession("caption") as session:
            session.install(saver, SAVER)
            session.mouse_to(*ORIGIN)
            run = session.start(SAVER, "/s")
            try:
                def plated():
                    screen = session.screen()
                    return near(screen[(785, 587)], (105, 105, 0), 12) and screen

                screen = wait_until(plated, 30)
                if not screen:
                    screen = session.screen()
                    self.fail("no plate at the bottom right; seen %s:\n%s" % (screen[(785, 587)], run.output()))
                # Yellow beside the plate and elsewhere on the photo.
                for point in [(795, 595), (785, 561), (400, 300), (10, 587)]:
                    self.assertTrue(near(screen[point], YELLOW), (point, screen[point]))
                # The text: white (blue light) on the plate, across a few dozen pixels.
                lit = [x for x in range(600, 780) for y in range(567, 587) if screen[(x, y)][2] > 150]
                self.assertGreater(len(lit), 20, "no text on the plate")
                self.assertGreater(max(lit) - min(lit), 30, "the text is too narrow for 'Harbour'")
                # The clock: this checks its plate and that text is on it where
                # the clock stands, not which time it reads.
                plate = [(x, y) for x in range(560, 800) for y in range(0, 60)
                         if near(screen[(x, y)], (105, 105, 0), 12)]
                self.assertGreater(len(plate), 150, "no clock plate at the top right")
                xs, ys = [x for x, _ in plate], [y for _, y in plate]
                self.assertTrue(775 <= max(xs) <= 787 and 13 <= min(ys) <= 25, (min(xs), max(xs), min(ys), max(ys)))
                self.assertEqual(max(ys) - min(ys) + 1, 17)
                clock_text = [x for x in range(min(xs), max(xs)) for y in range(min(ys), max(ys))
                              if screen[(x, y)][2] > 150]
                self.assertGreater(len(clock_text), 20, "no text on the clock's plate")
                self.assertTrue(near(screen[(500, 30)], YELLOW) and near(screen[(795, 50)], YELLOW))
            finally:
                run.kill()
