"""A slide that fails to decode in the middle of a show, under Wine: the show
ends where it stands without a word, and the window still ends on input, asks
for the password and makes the web jump."""
import os
import subprocess
import time
import unittest

import web_fixtures
from harness import WineSession, wait_until
from payload_files import defaults, fixture_path, make_picture, record, with_records
from test_saver import (ADDRESS, BLACK, DESKTOP_KEY, ORIGIN, PASSWORD, PASSWORD_DIGEST, RED, SAVER, SETTINGS_KEY,
                        VALUE_NAME, VK_F12, SaverSession, settings_record)

BLUE = (0, 0, 255)


def failing_jpeg():
    """A progressive JPEG whose header reads but whose second scan asks for a
    point transform libjpeg refuses (Al 14): decoding fails with an error."""
    path = fixture_path("blue-800-bad-scan.jpg")
    if not os.path.exists(path):
        data = bytearray(subprocess.run(["convert", "-size", "800x600", "xc:blue", "-interlace", "JPEG", "jpg:-"],
                                        check=True, stdout=subprocess.PIPE).stdout)
        scans = [i for i in range(len(data) - 1) if data[i] == 0xFF and data[i + 1] == 0xDA]
        components = data[scans[1] + 4]
        data[scans[1] + 5 + 2 * components + 2] = 0x0E  # Ah 0, Al 14
        with open(path, "wb") as f:
            f.write(data)
    return path


class FailingSlideTest(unittest.TestCase):
    """Red for a second, then a slide that fails; the password rule of a
    system outside the NT family applies after 15 s."""

    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("failing-slide").__enter__()
        # One server for the class keeps registry commands quick; its helper
        # processes start here, off the pipe that session.wine() reads.
        subprocess.run(["wineserver", "-p"], env=cls.session.env, check=True)
        cls.session.run("reg", "query", r"HKCU\Software")
        cls.session.reg_add(r"HKCU\Software\Wine", "Version", "REG_SZ", "win98")
        red = make_picture("red-800.bmp", "xc:red", "800x600")
        with open(red, "rb") as f:
            red_bmp = f.read()
        with open(failing_jpeg(), "rb") as f:
            failing = f.read()
        # By hand: the packer refuses a JPEG that does not decode.
        show = with_records("failing.exe", [
            record(5, defaults()), record(0, b""), record(0, b""), record(3, red_bmp), record(4, failing),
            record(0, b""), record(2, ADDRESS.encode() + b"\0")])
        cls.session.install(show, SAVER)
        cls.session.reg_add(SETTINGS_KEY, VALUE_NAME, "REG_BINARY",
                            settings_record(PASSWORD_DIGEST, sustain=1, key=VK_F12))
        cls.browser = web_fixtures.RecordingBrowser(cls.session)
        cls.saver = SaverSession(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def start_and_fail(self):
        """Starts the show and sees it stop after the red slide: a show that
        went on would bring red back within about 1.1 s."""
        run = self.saver.start(RED)
        self.assertTrue(wait_until(lambda: self.session.screen()[ORIGIN] == BLACK, 5), "red was never taken out")
        for _ in range(8):
            time.sleep(0.5)
            self.assertEqual(self.session.screen()[ORIGIN], BLACK)
        self.assertTrue(run.running(), run.output())
        self.assertEqual(run.message_boxes(), [])
        self.assertFalse(self.saver.window_open("Error"))
        return run

    def test_key_ends_a_show_that_stopped(self):
        self.session.reg_add(DESKTOP_KEY, "ScreenSaveUsePassword", "REG_DWORD", "0")
        run = self.start_and_fail()
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("x"))
        self.assertEqual(run.message_boxes(), [])

    def test_password_prompt_and_web_jump_after_the_show_stopped(self):
        self.session.reg_add(DESKTOP_KEY, "ScreenSaveUsePassword", "REG_DWORD", "1")
        self.browser.clear()
        run = self.start_and_fail()
        time.sleep(max(0, 15.5 - (time.monotonic() - self.saver.shown_at)))
        # Movement asks for the password; Cancel goes back to the stopped show.
        self.session.mouse_to(ORIGIN[0] + 150, ORIGIN[1])
        self.assertTrue(wait_until(self.saver.prompt_open, 10), run.output())
        self.session.key("Escape")
        self.assertTrue(wait_until(lambda: not self.saver.prompt_open(), 10))
        time.sleep(1.5)
        self.assertTrue(run.running())
        self.assertNotIn(self.session.screen()[ORIGIN], (RED, BLUE))
        # The web-jump key asks too; the right password opens the address and ends the saver.
        self.session.key("F12")
        self.assertTrue(wait_until(self.saver.prompt_open, 10), run.output())
        self.session.xdotool("type", PASSWORD)
        self.saver.assert_running_then_ended(self, run, lambda: self.session.key("Return"))
        self.assertEqual(self.browser.wait_for_addresses(), [ADDRESS])
        self.assertEqual(run.message_boxes(), [])


if __name__ == "__main__":
    unittest.main()
