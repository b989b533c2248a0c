"""The Windows packer converts pictures as authors have them: through the
system's imaging codecs (PNG, GIF, TIFF), turned upright by their EXIF
orientation and shrunk by the packer's own code, since Wine's codecs do
neither. What it packs is checked on the saver's screen; a JPEG or BMP that
needs nothing is packed as it is, and a damaged picture is named with nothing
written."""
import os
import struct
import subprocess
import unittest
import zlib

from harness import PACKER, PLAYER, WIN_BUILD, WineSession, wait_until
from payload_files import fixture_path, make_picture

WIN_PACKER = os.path.join(WIN_BUILD, "diascope-pack.exe")
RED, GREEN, BLUE, WHITE, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)
SHOW = ["-e", "cut", "-s", "centered", "--transition", "0", "--sustain", "60"]
# Red, green, blue and white quarters, upright.
QUARTERS = ["(", "xc:red", "xc:lime", "+append", ")", "(", "xc:blue", "xc:white", "+append", ")", "-append"]


def quarters(name, size, *steps):
    """The quarters at `size` (each quarter half of it), then ImageMagick's
    `steps` (turning, tags, transparency) before writing `name`."""
    path = fixture_path(name)
    if not os.path.exists(path):
        half = "%dx%d" % (size[0] // 2, size[1] // 2)
        subprocess.run(["convert", "-size", half, *QUARTERS, *steps, path], check=True)
    return path


def with_exif_orientation(path, orientation):
    """A copy of the JPEG at `path` with an Exif segment saying `orientation`
    after its start marker, as a phone writes it."""
    tiff = b"MM\0*\0\0\0\x08" + struct.pack(">HHHIHH", 1, 0x0112, 3, 1, orientation, 0) + b"\0\0\0\0"
    body = b"Exif\0\0" + tiff
    with open(path, "rb") as f:
        data = f.read()
    tagged = fixture_path("exif-%d-%s" % (orientation, os.path.basename(path)))
    with open(tagged, "wb") as f:
        f.write(data[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + data[2:])
    return tagged


def with_png_exif_orientation(path, orientation):
    """A copy of the PNG at `path` with an eXIf chunk saying `orientation`
    after its header chunk."""
    tiff = b"MM\0*\0\0\0\x08" + struct.pack(">HHHIHH", 1, 0x0112, 3, 1, orientation, 0) + b"\0\0\0\0"
    chunk = struct.pack(">I", len(tiff)) + b"eXIf" + tiff + struct.pack(">I", zlib.crc32(b"eXIf" + tiff))
    with open(path, "rb") as f:
        data = f.read()
    header_end = 8 + 8 + 13 + 4  # signature, then IHDR's length, type, body and CRC
    tagged = fixture_path("exif-%d-%s" % (orientation, os.path.basename(path)))
    with open(tagged, "wb") as f:
        f.write(data[:header_end] + chunk + data[header_end:])
    return tagged


def photo(name, size, *steps):
    """A photo-like picture (many colours, so it is stored as a JPEG)."""
    path = fixture_path(name)
    if not os.path.exists(path):
        subprocess.run(["convert", "-size", "%dx%d" % size, "-seed", "7", "plasma:fractal", *steps, path],
                       check=True)
    return path


def near(colour, want, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


class WindowsConversionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("windows-conversions").__enter__()
        s = cls.session
        cls.packer = s.install(WIN_PACKER, "C:\\tools\\diascope-pack.exe")
        s.install(PLAYER, "C:\\tools\\diascope.exe")
        os.makedirs(s.host_path("C:\\out"), exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def put(self, path):
        return self.session.install(path, "C:\\pictures\\" + os.path.basename(path))

    def shown_corners(self, packed):
        """The four corners of the 320 x 240 slide the saver shows centred on
        800 x 600: top-left, top-right, bottom-left, bottom-right."""
        s = self.session
        saver = s.install(s.host_path(packed), "C:\\savers\\Converted.scr")
        run = s.start(saver, "/s")
        try:
            s.find_window("Screen Saver Window")
            # Every case's top-left quarter is red: once it shows, the slide is drawn.
            self.assertTrue(wait_until(lambda: s.screen()[(250, 190)] != BLACK or not run.running(), 20),
                            run.output())
            screen = s.screen()
            return [screen[p] for p in [(250, 190), (549, 190), (250, 409), (549, 409)]]
        finally:
            run.kill()

    def test_pictures_convert_and_show_upright(self):
        cases = [
            ("PNG with alpha on its right half",
             quarters("alpha.png", (320, 240), "-alpha", "set", "-region", "160x240+160+0", "-alpha",
                      "transparent"),
             [], [RED, BLACK, BLUE, BLACK]),
            ("palette GIF", quarters("palette.gif", (320, 240)), [], [RED, GREEN, BLUE, WHITE]),
            ("TIFF stored upside down, tagged", quarters("turned.tif", (320, 240), "-rotate", "180", "-orient",
                                                         "BottomRight"), [], [RED, GREEN, BLUE, WHITE]),
            ("phone JPEG, EXIF orientation 6",
             with_exif_orientation(quarters("phone.jpg", (320, 240), "-rotate", "-90"), 6), [],
             [RED, GREEN, BLUE, WHITE]),
            ("PNG twice the fit", quarters("large.png", (640, 480)), ["--fit", "320x240"],
             [RED, GREEN, BLUE, WHITE]),
        ]
        for name, path, options, corners in cases:
            with self.subTest(name):
                packed = "C:\\out\\%s.exe" % os.path.splitext(os.path.basename(path))[0]
                code, output = self.session.run(self.packer, "-o", packed, *SHOW, *options, self.put(path))
                self.assertEqual(code, 0, output)
                code, listed = self.session.run(self.packer, "inspect", packed)
                self.assertEqual(code, 0, listed)
                self.assertIn("320 x 240", listed)
                seen = self.shown_corners(packed)
                for i, (colour, want) in enumerate(zip(seen, corners)):
                    self.assertTrue(near(colour, want), "corner %d: %s, not %s" % (i, colour, want))

    def test_converted_pictures_are_the_native_packers_bytes(self):
        portrait = with_png_exif_orientation(photo("same-portrait.png", (300, 400)), 6)
        alpha = photo("same-alpha.png", (400, 300), "(", "-size", "400x300", "gradient:white-black", ")", "-alpha",
                      "off", "-compose", "copy_opacity", "-composite")
        phone = with_exif_orientation(photo("same-phone.jpg", (240, 320)), 6)  # whole blocks: turned losslessly
        cases = [
            ("PNG, PNG with alpha, a PNG turned by eXIf and a phone JPEG, kept at their size",
             [photo("same-photo.png", (400, 300)), alpha, portrait, phone], []),
            ("the same PNGs shrunk, and a JPEG shrunk", [photo("same-photo.png", (400, 300)), alpha, portrait,
                                                        photo("same-photo.jpg", (640, 480))], ["--fit", "320x240"]),
        ]
        for i, (name, slides, options) in enumerate(cases):
            with self.subTest(name):
                packed = "C:\\out\\same-%d.exe" % i
                code, output = self.session.run(self.packer, "-o", packed, *SHOW, *options,
                                                *[self.put(p) for p in slides])
                self.assertEqual(code, 0, output)
                native = fixture_path("same-%d-native.exe" % i)
                run = subprocess.run([PACKER, "-p", PLAYER, "-o", native, *SHOW, *options, *slides],
                                     stderr=subprocess.PIPE, check=True)
                with open(native, "rb") as a, open(self.session.host_path(packed), "rb") as b:
                    self.assertTrue(a.read() == b.read(), "the builds packed different bytes:\nWindows:\n%s\n"
                                    "native:\n%s" % (output, run.stderr.decode()))
                # Its progress line says it was turned (stored 300 x 400, shown 400 x 300).
                turned = [line for line in output.splitlines() if "same-portrait.png" in line]
                self.assertTrue(turned and turned[0].rstrip().endswith(", turned upright"), output)

    def test_a_jpeg_or_bmp_needing_nothing_is_packed_as_it_is(self):
        slides = [make_picture("red-320.bmp", "xc:red"), make_picture("blue-320.jpg", "xc:blue")]
        code, output = self.session.run(self.packer, "-q", "-o", "C:\\out\\as-is.exe", *SHOW, "--fit", "1920x1080",
                                        *[self.put(p) for p in slides])
        self.assertEqual(code, 0, output)
        native = fixture_path("as-is-native.exe")
        subprocess.run([PACKER, "-q", "-p", PLAYER, "-o", native, *SHOW, *slides], check=True)
        with open(native, "rb") as a, open(self.session.host_path("C:\\out\\as-is.exe"), "rb") as b:
            packed = b.read()
            self.assertTrue(a.read() == packed, "the Windows packer changed a picture that needed nothing")

    def test_a_picture_it_cannot_read_is_named_and_nothing_is_written(self):
        whole = quarters("whole.png", (320, 240), "+noise", "Random")
        cut = fixture_path("cut.png")
        with open(whole, "rb") as f, open(cut, "wb") as out:
            data = f.read()
            out.write(data[:len(data) // 2])
        good = self.put(quarters("palette.gif", (320, 240)))
        # Wine has no WebP codec; on Windows without the extension it is the same.
        cases = [(cut, "the PNG data ends early"),
                 (make_picture("no-codec.webp", "xc:red"), "no imaging codec of this system reads")]
        for path, reason in cases:
            with self.subTest(os.path.basename(path)):
                code, output = self.session.run(self.packer, "-o", "C:\\out\\refused.exe", good, self.put(path))
                self.assertEqual(code, 1, output)
                self.assertIn(os.path.basename(path), output)
                self.assertIn(reason, output)
                self.assertFalse(os.path.exists(self.session.host_path("C:\\out\\refused.exe")))

    def test_pictures_are_described_as_shown_without_decoding(self):
        s = self.session
        probe = s.install(os.path.join(WIN_BUILD, "picture_summary_probe.exe"), "C:\\tools\\picture_summary_probe.exe")
        whole = quarters("whole.png", (320, 240), "+noise", "Random")
        cut = fixture_path("cut-end.png")
        with open(whole, "rb") as f, open(cut, "wb") as out:
            out.write(f.read()[:-20])  # the pixels all there, the end chunk not
        cases = [
            (quarters("palette.gif", (320, 240)), "GIF 320 240 whole"),
            (quarters("turned.tif", (320, 240), "-rotate", "180", "-orient", "BottomRight"), "TIFF 320 240 whole"),
            (with_exif_orientation(quarters("phone.jpg", (320, 240), "-rotate", "-90"), 6), "JPEG 320 240 whole"),
            (make_picture("red-320.bmp", "xc:red"), "BMP 320 240 whole"),
            (cut, "PNG 320 240 cut"),
        ]
        code, output = s.run(probe, *[self.put(path) for path, _ in cases], self.put(__file__))
        self.assertEqual(code, 0, output)
        lines = output.replace("\r", "").splitlines()
        self.assertEqual(lines[:-1], [want for _, want in cases])
        self.assertTrue(lines[-1].startswith("error: "), lines[-1])

    def test_help_says_what_it_converts(self):
        code, output = self.session.run(self.packer, "--help")
        self.assertEqual(code, 0, output)
        self.assertIn("PNG, GIF (the first frame) or TIFF", output)
        self.assertIn("--fit WxH", output)


if __name__ == "__main__":
    unittest.main()
