"""The GDI canvas on a real window under Wine: every effect's pixels equal the
software canvas's, and the show runs on a CreateThread thread and stops cleanly.

Needs gdi_canvas_check.exe of the win64 build (build dir in DIASCOPE_WIN_BUILD,
default build/win64). Run:  python3 -m unittest tests/wine/test_gdi_canvas.py
"""
import os
import re
import unittest

import harness
from harness import WineSession

WIN_BUILD = os.environ.get("DIASCOPE_WIN_BUILD", os.path.join(harness.BUILD, "win64"))
PROGRAM = os.path.join(WIN_BUILD, "gdi_canvas_check.exe")


class GdiCanvasTest(unittest.TestCase):
    def test_effects_match_software_canvas_and_engine_stops(self):
        with WineSession("gdi-canvas") as session:
            code, output = session.run(session.install(PROGRAM, "C:\\tests\\gdi_canvas_check.exe"), timeout=300)
        output = output.replace("\r", "")
        self.assertEqual(code, 0, output)
        self.assertIn("gdi_canvas_check: all checks passed", output)
        for kind in ("common-DC", "own-DC"):
            match = re.search(r"effects on %s window: (\d+) comparisons, max channel difference (\d+)" % kind, output)
            self.assertIsNotNone(match, output)
            self.assertEqual(int(match.group(1)), 4 * 8 * 3 * 2)
            self.assertEqual(int(match.group(2)), 0)
        self.assertIn("clipped draw: 0 pixels changed outside the piece, 0 inside differ", output)
        self.assertIn("put frame: 0 pixels differ from the software canvas, 38640 changed", output)
        match = re.search(r"engine: slides seen in (\d+) of (\d+) samples.*stop took (\d+) ms, window cleared yes",
                          output)
        self.assertIsNotNone(match, output)
        self.assertLess(int(match.group(3)), 1000)


if __name__ == "__main__":
    unittest.main()
