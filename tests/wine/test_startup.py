"""Start-up under Wine: run modes, the host check and the payload reader's
messages in the "Error" box."""
import os
import shutil
import struct
import unittest

from harness import PLAYER, WineSession
from payload_files import (defaults, fixture_path, make_picture, pack, record, with_records)

SAVER = "C:\\savers\\Sample Show.scr"


class StartupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("startup").__enter__()
        cls.jpeg = make_picture("slide.jpg", "gradient:navy-orange")
        cls.bmp = make_picture("slide.bmp", "plasma:fractal", "200x150")

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def start(self, source, windows_path, *args):
        self.session.install(source, windows_path)
        return self.session.start(windows_path, *args)

    def assert_box(self, run, text):
        self.assertEqual(run.wait_for_message_box(), [text])
        self.session.find_window("Error")
        self.assertEqual(run.dismiss_message_boxes(), 0)

    def assert_quiet(self, run):
        self.assertEqual(run.wait(30), 0)
        self.assertEqual(run.message_boxes(), [])

    def assert_window(self, run, title):
        """The mode's window opens without an error box; Esc closes it and ends the run."""
        self.session.find_window(title)
        self.assertEqual(run.message_boxes(), [])
        deadline = 20
        while run.running() and deadline > 0:
            self.session.key("Escape")
            try:
                run.process.wait(0.5)
            except Exception:
                deadline -= 0.5
        self.assertEqual(run.wait(5), 0)
        self.assertEqual(run.message_boxes(), [])

    def test_stamped_player_is_a_host_that_runs(self):
        with open(PLAYER, "rb") as f:
            image = f.read()
        self.assertEqual(image[80:118], b"This program must be run under Win32\r\n")
        self.assertEqual(struct.unpack_from("<I", image, 844)[0], len(image))
        self.assertGreaterEqual(struct.unpack_from("<I", image, 0x3C)[0], 848)
        # Running at all, and reaching the payload, shows Windows loads it and the
        # host check passes: no payload is the next failure.
        self.assert_box(self.start(PLAYER, SAVER, "/s"), "Can't Read BLOB")
        program = self.session.install(os.path.join(os.path.dirname(PLAYER), "string_resource_win.exe"),
                                       "C:\\tests\\string_resource_win.exe")
        code, output = self.session.run(program, SAVER)
        self.assertEqual(code, 0, output)
        self.assertIn("resource 1: [Screen Saver #1]", output)

    def test_bare_player_has_no_payload_in_every_loading_mode(self):
        for args in (["/s"], ["/c"], [], ["/p", "0"], ["/a", "0"]):
            with self.subTest(args=args):
                self.assert_box(self.start(PLAYER, SAVER, *args), "Can't Read BLOB")
        self.assert_box(self.start(PLAYER, "C:\\dist\\Setup.EXE"), "Can't Read BLOB")

    def test_unrecognised_switch_ends_without_reading(self):
        # The bare player would say "Can't Read BLOB" had it read its file.
        for switch in (["/x"], ["/1"], ["-", "s"]):
            with self.subTest(switch=switch):
                self.assert_quiet(self.start(PLAYER, SAVER, *switch))

    def test_file_that_fails_the_host_check(self):
        with open(PLAYER, "rb") as f:
            image = bytearray(f.read())
        image[80] ^= 0x20  # one byte of the stub text
        path = fixture_path("not-host.scr")
        with open(path, "wb") as f:
            f.write(image)
        self.assert_box(self.start(path, SAVER, "/s"), "Not a Delphi3 Windows EXE: " + SAVER)

    def test_packed_pictures_load_without_error(self):
        packed = pack("packed.exe", [self.jpeg, self.bmp, self.jpeg], "-n", "Sample Show", "-t", self.bmp,
                      "-u", "http://example.com/")
        self.assert_window(self.start(packed, SAVER, "/s"), "Screen Saver Window")
        # No preview area named: nothing to show it in.
        self.assert_quiet(self.start(packed, SAVER, "/p", "0"))
        self.assert_window(self.start(packed, SAVER, "/c"), "Configuration")
        self.assert_window(self.start(packed, SAVER, "/a", "0"), "Change Password")
        self.assert_window(self.start(packed, "C:\\dist\\Sample Show.exe"), "Install / Uninstall")

    def test_cut_payload_is_corrupt_where_it_is_read(self):
        packed = pack("for-cut.exe", [self.jpeg, self.bmp], "-t", self.bmp)
        with open(packed, "rb") as f:
            data = f.read()
        cut = fixture_path("cut.scr")
        with open(cut, "wb") as f:
            f.write(data[:-200])  # inside the last slide
        self.assert_box(self.start(cut, SAVER, "/s"), "Corrupt BLOB File: " + SAVER)
        # The dialogs stop reading after the title picture.
        self.assert_window(self.start(cut, SAVER, "/c"), "Configuration")

    def test_damaged_jpeg_header_shows_the_decoder_message(self):
        with open(self.jpeg, "rb") as f:
            jpeg = f.read()
        damaged = jpeg[:2] + b"\xff\xc0\x00\x02" + jpeg[2:]  # a frame marker with no room for its fields
        path = with_records("damaged-jpeg.scr", [
            record(5, defaults()), record(0, b""), record(0, b""), record(4, damaged), record(0, b""),
            record(0, b"")])
        run = self.start(path, SAVER, "/s")
        boxes = run.wait_for_message_box()
        self.assertEqual(len(boxes), 1)
        self.assertNotIn("BLOB", boxes[0])
        self.assertTrue(boxes[0])
        self.assertEqual(run.dismiss_message_boxes(), 0)

    def test_wrong_types_and_sizes_are_corrupt(self):
        cases = {
            "defaults-21.scr": [record(5, defaults() + b"\0")],
            "defaults-as-string.scr": [record(2, defaults())],
            "type-1-slide.scr": [record(5, defaults()), record(0, b""), record(0, b""), record(1, b"x")],
            "stored-past-end.scr": [record(5, defaults()), struct.pack("<HBII", 0xB10B, 2, 10**6, 10**6)],
        }
        for name, records in cases.items():
            with self.subTest(name=name):
                path = with_records(name, records)
                self.assert_box(self.start(path, SAVER, "/s"), "Corrupt BLOB File: " + SAVER)


if __name__ == "__main__":
    unittest.main()
