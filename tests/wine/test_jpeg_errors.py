"""libjpeg's error path in the Windows build: damaged files give their message,
never a crash."""
import os
import unittest

from harness import BUILD, WineSession

PROGRAM = os.path.join(BUILD, "win64", "jpeg_errors_win.exe")


class JpegErrorsTest(unittest.TestCase):
    def test_damaged_jpegs_report_messages_under_wine(self):
        with WineSession("jpeg-errors") as session:
            code, output = session.run(session.install(PROGRAM, "C:\\tests\\jpeg_errors_win.exe"), timeout=120)
        self.assertEqual(code, 0, output)
        for line in ("truncated: Premature end of JPEG file",
                     "not-jpeg: Not a JPEG file: starts with 0x42 0x4d",
                     "too-large: JPEG image too large: 60000 x 60000 pixels",
                     "jpeg_errors_win: all cases passed"):
            self.assertIn(line, output)


if __name__ == "__main__":
    unittest.main()
