"""The hourglass on the screen while the installer copies itself: the copy is
held at a gate in the middle (copy_gate.c, preloaded into Wine), and the
pointer shown by the X server is read through XFixes, over the dialog's face
and over its name box, against the hourglass and the arrow of this display.

Needs the player, setup_probe.exe and web_jump_driver.exe (build dir in
DIASCOPE_WIN_BUILD, default build/win64), the packer, a C compiler and
libXfixes. Run:
    python3 -m unittest discover -s tests/wine -p test_busy_cursor.py -v
"""
import ctypes
import ctypes.util
import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import PLAYER, WIN_BUILD, wait_for, wait_until  # noqa: E402
from payload_files import make_picture, pack  # noqa: E402
import test_installer as installer  # noqa: E402
import web_fixtures as web  # noqa: E402

GATE_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "copy_gate.c")


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.c_void_p), ("atom", ctypes.c_ulong),
                ("name", ctypes.c_char_p)]


def pointer_shape(display):
    """The size and hot spot of the pointer the X server shows now. (An
    animated hourglass changes its pixels, not these.)"""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError("cannot open display " + display)
    try:
        image = xfixes.XFixesGetCursorImage(connection)
        shape = (image.contents.width, image.contents.height, image.contents.xhot, image.contents.yhot)
        x11.XFree(image)
        return shape
    finally:
        x11.XCloseDisplay(connection)


class InstallerCopyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for needed in (PLAYER, installer.PROBE, web.DRIVER):
            if not os.path.exists(needed):
                raise unittest.SkipTest(needed + " is not built")
        if not (ctypes.util.find_library("X11") and ctypes.util.find_library("Xfixes")):
            raise unittest.SkipTest("libXfixes is missing")
        gate_library = os.path.join(WIN_BUILD, "copy_gate.so")
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", gate_library, GATE_SOURCE, "-ldl"], check=True)
        cls.session = harness.WineSession("busy-cursor").__enter__()
        installer.trace_message_boxes(cls.session)
        cls.gate = os.path.join(cls.session.prefix, "copy.gate")
        cls.session.env["LD_PRELOAD"] = gate_library
        cls.session.env["COPY_GATE"] = cls.gate

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def shape_at(self, x, y):
        self.session.mouse_to(x, y)
        time.sleep(0.5)  # the program (when it can) chooses the pointer on the movement
        return pointer_shape(self.session.env["DISPLAY"])

    def hourglass(self):
        """The hourglass of this display, as the web-jump driver shows it busy."""
        driver = self.session.install(web.DRIVER, "C:\\tests\\web_jump_driver.exe")
        run = self.session.start(driver, "--busy", "C:\\tests\\busy.end")
        wait_for(run, r"^BUSY")
        x, y = map(int, re.search(r"^POINT dialog (-?\d+) (-?\d+)", run.output(), re.M).groups())
        shape = self.shape_at(x, y)
        open(self.session.host_path("C:\\tests\\busy.end"), "w").close()
        self.assertEqual(run.wait(20), 0)
        return shape

    def test_hourglass_during_the_copy_over_the_whole_dialog(self):
        hourglass = self.hourglass()
        exe = self.session.install(pack("busy-install.exe", [make_picture("inst-slide.bmp", "xc:blue", "16x16")],
                                        "-n", "Busy Show"), "C:\\inst\\busy.exe")
        dialog = installer.Dialog(self.session, exe)
        face = (dialog.origin[0] + 4, dialog.origin[1] + dialog.client[1] - 4)
        left, top, width, height = dialog.controls[installer.NAME_BOX]["rect"]
        name_box = (dialog.origin[0] + left + width // 2, dialog.origin[1] + top + height // 2)
        arrow = self.shape_at(*face)
        self.assertNotEqual(arrow, hourglass)
        open(self.gate, "w").close()
        try:
            dialog.click(installer.INSTALL_BTN)
            self.assertTrue(wait_until(lambda: os.path.exists(self.gate + ".reached"), 20), dialog.run.output())
            during = {"face": self.shape_at(*face), "name box": self.shape_at(*name_box)}
        finally:
            os.remove(self.gate)
        self.assertEqual(during, {"face": hourglass, "name box": hourglass})
        # The copy done, the program goes on to its "Success" box and ends.
        dialog.box("Success")
        self.assertEqual(self.shape_at(*face), arrow)
        dialog.answer()
        self.assertEqual(dialog.run.wait(20), 0)
        with open(self.session.host_path("C:\\windows\\Busy Show.scr"), "rb") as copied, \
                open(self.session.host_path(exe), "rb") as source:
            self.assertEqual(copied.read(), source.read())


if __name__ == "__main__":
    unittest.main()
