"""libjpeg's error and warning paths in the Windows build: refused files give
their message, cut files decode, a 108-megapixel photo decodes, never a crash."""
import os
import unittest

from harness import WIN_BUILD, WineSession

PROGRAM = os.path.join(WIN_BUILD, "jpeg_errors_win.exe")


class JpegErrorsTest(unittest.TestCase):
    def test_damaged_jpegs_report_messages_under_wine(self):
        with WineSession("jpeg-errors") as session:
            code, output = session.run(session.install(PROGRAM, "C:\\tests\\jpeg_errors_win.exe"), timeout=180)
        self.assertEqual(code, 0, output)
        for line in ("truncated: decoded 64 x 48 (the data ends early; rows from about 16 of 48 show grey)",
                     "no-end-marker: decoded 64 x 48 (the file ends without its end marker; every row was decoded)",
                     "damaged: decoded 64 x 48 (damaged data from about row 0 of 48",
                     "header-cut: Invalid JPEG file structure: missing SOS marker",
                     "not-jpeg: Not a JPEG file: starts with 0x42 0x4d",
                     "too-large: JPEG image too large: 60000 x 60000 pixels",
                     "unbacked: JPEG image too large for its data: 30000 x 30000 pixels in 1186 bytes",
                     "photo-108mp: decoded 12000 x 9000",
                     "jpeg_errors_win: all cases passed"):
            self.assertIn(line, output)


if __name__ == "__main__":
    unittest.main()
