"""The saver on a screen of 144 and of 192 DPI: full screen it covers the
screen's own pixels and draws a slide pixel for pixel; its Configuration dialog
keeps its designed layout, scaled by the DPI. What the windows measure is read
by dpi_probe.exe, which asks as a program aware of the DPI."""
import os
import re
import unittest

from harness import WIN_BUILD, WineSession, wait_until
from payload_files import make_picture, pack
from test_saver import BLACK, ORIGIN, SAVER, SaverSession
from test_settings_dialogs import CONF_LAYOUT

PROBE = os.path.join(WIN_BUILD, "dpi_probe.exe")
FONT_METRICS = os.path.join(WIN_BUILD, "font_metrics.exe")
WHITE = (255, 255, 255)


def checker_show():
    """One 320x240 slide of single-pixel black and white squares, centred."""
    checker = make_picture("checker-320.bmp", "pattern:gray50")
    return pack("checker.exe", [checker], "-e", "cut", "-s", "centered", "--transition", "0",
                "--sustain", "60")


def scaled(value, dpi):
    return (value * dpi + 48) // 96


class HighDpiCase:
    DPI = None

    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("dpi-%d" % cls.DPI).__enter__()
        try:
            cls.session.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", str(cls.DPI))
            cls.session.wine("wineboot", "-r", timeout=120)
            cls.session.install(checker_show(), SAVER)
        except BaseException:
            cls.session.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def probe(self, *args):
        code, out = self.session.run(PROBE, *args)
        self.assertEqual(code, 0, out)
        return out

    def test_full_screen_in_the_screens_own_pixels(self):
        m = re.search(r"^DPI (\d+) SCREEN (\d+) (\d+)", self.probe("screen"), re.M)
        self.assertEqual(tuple(map(int, m.groups())), (self.DPI, 800, 600))
        saver = SaverSession(self.session)
        self.session.mouse_to(*ORIGIN)
        run = self.session.start(SAVER, "/s")
        # A white square shows once the slide is drawn (black is also the background).
        white = (ORIGIN[0] + 1, ORIGIN[1])
        self.assertTrue(wait_until(lambda: self.session.screen()[white] == WHITE, 20), run.output())
        window = re.search(r"^WINDOW (-?\d+) (-?\d+) (\d+) (\d+) CLIENT (\d+) (\d+)",
                           self.probe("window", "Screen Saver Window"), re.M)
        self.assertEqual(tuple(map(int, window.groups())), (0, 0, 800, 600, 800, 600))
        screen = self.session.screen()
        # Every pixel of the slide's rectangle alternates as in the picture;
        # any stretching would blur or repeat them.
        wrong = [(x, y) for y in range(180, 420) for x in range(240, 560)
                 if screen[(x, y)] != self.checker_colour((x, y))]
        self.assertEqual(wrong[:5], [])
        for point in [(239, 180), (560, 180), (240, 179), (240, 420), (0, 0), (799, 599)]:
            self.assertEqual(screen[point], BLACK, point)
        saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))

    @staticmethod
    def checker_colour(point):
        # The picture's top-left pixel is black; it lies at (240, 180).
        return BLACK if (point[0] + point[1]) % 2 == 0 else WHITE

    def test_configuration_dialog_scaled_by_the_dpi(self):
        run = self.session.start(SAVER, "/c")
        try:
            self.session.find_window("Configuration")
            out = self.probe("window", "Configuration")
        finally:
            run.kill()
        client = tuple(map(int, re.search(r"CLIENT (\d+) (\d+)", out).groups()))
        self.assertEqual(client, (scaled(570, self.DPI), scaled(137, self.DPI)))
        controls = {int(m.group(1)): (m.group(2), tuple(map(int, m.group(3, 4, 5, 6))))
                    for m in re.finditer(r"^CONTROL (\d+) (\S+) (-?\d+) (-?\d+) (\d+) (\d+)",
                                         out, re.M)}
        self.assertEqual(len(controls), len(CONF_LAYOUT), out)
        by_place = {}
        for kind, rect in controls.values():
            by_place[rect[:2]] = (kind, rect)
        for name, (x, y, w, h, _) in CONF_LAYOUT.items():
            with self.subTest(name):
                place = (scaled(x, self.DPI), scaled(y, self.DPI))
                self.assertIn(place, by_place, out)
                kind, rect = by_place[place]
                if kind.lower() != "combobox":  # a closed list's height is the system's
                    self.assertEqual(rect[2:], (scaled(w, self.DPI), scaled(h, self.DPI)))


    def test_dialog_fonts_scaled_and_every_text_fits(self):
        code, out = self.session.run(FONT_METRICS, "aware")
        self.assertEqual(code, 0, out)
        m = re.search(r"^FONT (.*?)\|(.*?) (\d+) (\d+) (\d+) (-?\d+)\r?$", out, re.M)
        self.assertIsNotNone(m, out)
        self.assertEqual((m.group(1), int(m.group(5))), ("MS Sans Serif", self.DPI))
        # Scaled, or, where a stand-in for the designed face is wider, a little
        # smaller until the texts fit, yet larger than at 96 DPI.
        height = -int(m.group(6))
        self.assertLessEqual(height, scaled(11, self.DPI))
        self.assertGreater(height, 11)
        texts = re.findall(r"^TEXT (\S+) (\S+) (-?\d+) (\d+)\|(.*?)\r?$", out, re.M)
        self.assertEqual({form for form, *_ in texts}, {"conf", "passwd", "prompt"})
        for form, control, room, extent, text in texts:
            with self.subTest(form=form, control=control, text=text):
                self.assertLessEqual(int(extent), int(room))


class At144Dpi(HighDpiCase, unittest.TestCase):
    DPI = 144


class At192Dpi(HighDpiCase, unittest.TestCase):
    DPI = 192


if __name__ == "__main__":
    unittest.main()
