"""The running saver with real-world pictures: a JPEG cut short by a download
shows what decodes and the show goes on past it, and a 108-megapixel phone photo
is shown like any slide."""
import os
import subprocess
import time
import unittest

from harness import WineSession, wait_until
from payload_files import fixture_path, make_picture, pack
from test_saver import GREEN, ORIGIN, SAVER, SaverSession

GREY = (128, 128, 128)  # libjpeg's stand-in for rows it has no data for


def near(colour, want, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


def cut_jpeg(name, source, keep):
    """source's header and the first keep (0..1) of its scan data."""
    path = fixture_path(name)
    with open(source, "rb") as f:
        data = f.read()
    scan = data.index(b"\xff\xda")
    scan += 2 + int.from_bytes(data[scan + 2:scan + 4], "big")
    with open(path, "wb") as f:
        f.write(data[:scan + int((len(data) - scan) * keep)])
    return path


class SaverPicturesTest(unittest.TestCase):
    def test_cut_jpeg_shows_what_decodes_and_the_show_goes_on(self):
        red = make_picture("red-320.jpg", "xc:red")
        cut = cut_jpeg("red-320-cut.jpg", red, 0.25)  # the upper quarter or so is red
        # Blue, without its end marker, and far larger than the screen: centred, it
        # fills the screen.
        big = fixture_path("blue-12000x9000.jpg")
        if not os.path.exists(big):
            subprocess.run(["convert", "-size", "12000x9000", "xc:blue", big + ".tmp.jpg"], check=True)
            with open(big + ".tmp.jpg", "rb") as f:
                data = f.read()
            with open(big, "wb") as f:
                f.write(data[:-2])
            os.remove(big + ".tmp.jpg")
        green = make_picture("green-320.bmp", "xc:lime")
        show = pack("pictures.exe", [cut, big, green], "-e", "cut", "-s", "centered", "--transition", "0",
                    "--sustain", "2")
        with WineSession("saver-pictures") as session:
            session.install(show, SAVER)
            run = SaverSession(session).start(first=GREY)
            try:
                screen = session.screen()
                # 320x240 centred on 800x600: the top rows decoded red, the rest grey.
                self.assertTrue(near(screen[400, 185], (255, 0, 0)), screen[400, 185])
                self.assertEqual(screen[400, 415], GREY)
                self.assertEqual(screen[100, 300], (0, 0, 0))
                self.assertTrue(wait_until(lambda: near(session.screen()[ORIGIN], (0, 0, 255)), 30),
                                "the photo did not follow the cut slide:\n" + run.output())
                screen = session.screen()
                for point in [(0, 0), (799, 599), (400, 300)]:
                    self.assertTrue(near(screen[point], (0, 0, 255)), (point, screen[point]))
                self.assertTrue(wait_until(lambda: session.screen()[ORIGIN] == GREEN, 30),
                                "the show stopped before the last slide:\n" + run.output())
                # Round again to the cut slide: the photo's memory was given back
                # or reused, and the show still runs.
                self.assertTrue(wait_until(lambda: session.screen()[ORIGIN] == GREY, 30))
                self.assertTrue(run.running(), run.output())
            finally:
                run.kill()


if __name__ == "__main__":
    unittest.main()
