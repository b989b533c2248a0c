"""The dialogs' font in the test prefix: the face Wine matches for the forms'
"MS Sans Serif" has the metrics the designed widths were made for, so every
fixed text fits its control.

Needs the win64 test program font_metrics.exe (build dir in DIASCOPE_WIN_BUILD,
default build/win64). Run:
    python3 tests/wine/test_dialog_font.py
"""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

FONT_METRICS = os.path.join(harness.WIN_BUILD, "font_metrics.exe")

# Texts that a wider face cut, among all the program reports.
ONCE_CUT = {"Transition Effect:", "Image Scaling:", "sequential", "Password:",
            "Enter a new password.  Be sure no one is watching you."}


class DialogFontTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(FONT_METRICS):
            raise unittest.SkipTest("no " + FONT_METRICS)
        with harness.WineSession("dialog-font") as session:
            code, cls.out = session.run(FONT_METRICS)
        assert code == 0, cls.out

    def test_forms_get_the_face_they_were_laid_out_for(self):
        m = re.search(r"^FONT (.*?)\|(.*?) (\d+) (\d+) (\d+) -11\r?$", self.out, re.M)
        self.assertIsNotNone(m, self.out)
        requested, matched = m.group(1, 2)
        height, average, dpi = map(int, m.group(3, 4, 5))
        self.assertEqual(requested, "MS Sans Serif")
        self.assertEqual(matched, "MS Sans Serif")
        # 8 points at 96 DPI: line height 13, average character width 5.
        self.assertEqual((height, average, dpi), (13, 5, 96))

    def test_every_text_fits_its_control(self):
        texts = re.findall(r"^TEXT (\S+) (\S+) (-?\d+) (\d+)\|(.*?)\r?$", self.out, re.M)
        self.assertEqual({form for form, *_ in texts}, {"conf", "passwd", "prompt"})
        self.assertLessEqual(ONCE_CUT, {text for *_, text in texts})
        for form, control, room, extent, text in texts:
            with self.subTest(form=form, control=control, text=text):
                self.assertLessEqual(int(extent), int(room))


if __name__ == "__main__":
    unittest.main()
