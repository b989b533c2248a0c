"""The full-screen saver on two monitors side by side (an 800x600 primary and a
640x480 to its right): the window covers both, the show plays on the primary
exactly as on one monitor, the other stays black, and movement over the other
monitor ends the saver as anywhere else."""
import unittest

from harness import WineSession
from test_saver import BLACK, RED, SAVER, SaverSession, slide_show

PRIMARY = (800, 600)
SECOND = (640, 480)


class TwoMonitorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("monitors", monitors=[PRIMARY, SECOND]).__enter__()
        cls.session.install(slide_show(), SAVER)
        cls.saver = SaverSession(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def test_show_on_the_primary_and_black_on_the_other(self):
        before = self.session.screen()
        # The root's pattern shows where no window is; the saver must hide it.
        block = [before[(x, y)] for x in (1000, 1001) for y in (200, 201)]
        self.assertTrue(any(p != BLACK for p in block), block)
        run = self.saver.start()
        screen = self.session.screen()
        for point, colour in [((240, 180), RED), ((559, 419), RED), ((239, 180), BLACK), ((560, 420), BLACK),
                              ((799, 599), BLACK), ((800, 0), BLACK), ((1439, 479), BLACK)]:
            self.assertEqual(screen[point], colour, point)
        self.assertEqual([screen[(x, y)] for x in (1000, 1001) for y in (200, 201)], [BLACK] * 4)
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))

    def test_movement_over_the_other_monitor_ends_the_saver(self):
        start = (1000, 200)
        self.session.mouse_to(*start)
        run = self.session.start(SAVER, "/s")
        self.session.find_window("Screen Saver Window")
        self.assertTrue(self.saver.window_open("Screen Saver Window"))
        # 100 pixels in both axes is no exit; 101 in one is.
        self.session.mouse_to(start[0] + 100, start[1] + 100)
        self.saver.assert_running_then_ended(self, run, lambda: self.session.mouse_to(start[0] + 201, start[1] + 100))


if __name__ == "__main__":
    unittest.main()
