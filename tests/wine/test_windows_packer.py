"""The packer's Windows build under Wine: the same command line packs the same
bytes as the native packer (a name beyond ASCII included: Windows hands the
program its arguments in the system's code page), the result runs as a screen
saver, what the Windows build cannot do (signing) is refused with a message and
no file, and the author's own files are never its output."""
import os
import subprocess
import unittest

from harness import PACKER, PLAYER, WIN_BUILD, WineSession
from payload_files import fixture_path, make_picture
from test_saver import RED, SaverSession

WIN_PACKER = os.path.join(WIN_BUILD, "diascope-pack.exe")
OPTIONS = ["-n", "Wíndows Shöw", "-u", "http://example.com/", "-e", "cut", "-s", "centered", "--transition", "0",
           "--sustain", "60", "--monitors", "same"]


class WindowsPackerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.slides = [make_picture("red-320.bmp", "xc:red"), make_picture("blue-320.jpg", "xc:blue")]
        cls.wide_title = make_picture("wide-title.bmp", "xc:green", size="800x200")
        cls.session = WineSession("windows-packer").__enter__()
        s = cls.session
        # The player beside the packer is its default.
        cls.packer = s.install(WIN_PACKER, "C:\\tools\\diascope-pack.exe")
        s.install(PLAYER, "C:\\tools\\diascope.exe")
        cls.inputs = [s.install(p, "C:\\pictures\\" + os.path.basename(p)) for p in cls.slides]
        cls.title = s.install(cls.wide_title, "C:\\pictures\\wide-title.bmp")
        os.makedirs(s.host_path("C:\\out"), exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def test_packs_as_the_native_packer_does_and_the_saver_runs(self):
        s = self.session
        code, output = s.run(self.packer, "-q", "-o", "C:\\out\\show.exe", *OPTIONS, *self.inputs)
        self.assertEqual(code, 0, output)
        native = fixture_path("native-packed.exe")
        subprocess.run([PACKER, "-q", "-p", PLAYER, "-o", native, *OPTIONS, *self.slides], check=True)
        with open(native, "rb") as a, open(s.host_path("C:\\out\\show.exe"), "rb") as b:
            self.assertTrue(a.read() == b.read(), "the two packers wrote different bytes")

        code, listed = s.run(self.packer, "inspect", "C:\\out\\show.exe")
        self.assertEqual(code, 0, listed)
        self.assertIn('"Wíndows Shöw"', listed)
        self.assertIn("slide 2", listed)
        self.assertIn("show options: placement whole, monitors same", listed)

        saver = s.install(s.host_path("C:\\out\\show.exe"), "C:\\savers\\Show.scr")
        runner = SaverSession(s, saver)
        run = runner.start(first=RED)
        runner.assert_running_then_ended(self, run, lambda: s.key("x"))

    def test_bad_pictures_are_all_named_before_any_is_packed(self):
        s = self.session
        bad = s.install(__file__, "C:\\pictures\\notes.jpg")
        empty = fixture_path("empty.png")
        open(empty, "wb").close()
        empty = s.install(empty, "C:\\pictures\\empty.png")
        code, output = s.run(self.packer, "-o", "C:\\out\\bad.exe", self.inputs[0], bad, self.inputs[1], empty)
        self.assertEqual(code, 1, output)
        self.assertIn("2 pictures cannot be packed; nothing was written:", output)
        self.assertIn("notes.jpg: not a picture this packer reads", output)
        self.assertIn("empty.png: the file is empty", output)
        self.assertNotIn("red-320.bmp", output)
        self.assertFalse(os.path.exists(s.host_path("C:\\out\\bad.exe")))

    def test_signing_is_refused_with_a_message(self):
        s = self.session
        code, output = s.run(self.packer, "-o", "C:\\out\\signed.exe", "--sign", "C:\\cert.pfx", self.inputs[0])
        self.assertEqual(code, 2, output)
        self.assertIn("not available in the Windows build", output)
        self.assertFalse(os.path.exists(s.host_path("C:\\out\\signed.exe")))


    def test_refuses_an_output_that_is_an_authors_file(self):
        s = self.session
        host = s.host_path(self.inputs[0])
        with open(host, "rb") as f:
            before = f.read()
        notes = s.install(__file__, "C:\\out\\notes.txt")
        # The same file in another spelling; a file the packer did not write.
        for output, message in [(self.inputs[0].upper(), "is also an input"),
                                (notes, "is not a screen saver made by diascope-pack; give --force")]:
            code, output_text = s.run(self.packer, "-q", "-o", output, self.inputs[0])
            self.assertEqual(code, 2, output_text)
            self.assertIn(message, output_text)
        with open(host, "rb") as f:
            self.assertTrue(f.read() == before, "an input was replaced")
        code, output_text = s.run(self.packer, "-q", "--force", "-o", notes, self.inputs[0])
        self.assertEqual(code, 0, output_text)

    def test_a_title_larger_than_the_installers_area_is_shrunk_with_a_warning(self):
        s = self.session
        code, output = s.run(self.packer, "-o", "C:\\out\\titled.exe", "-t", self.title, self.inputs[0])
        self.assertEqual(code, 0, output)
        self.assertIn("wide-title.bmp: larger than the installer's title area of 600 x 300; shrunk to 600 x 150",
                      output)

    def test_a_show_file_with_windows_paths_packs_as_the_native_packer_does(self):
        s = self.session
        keys = 'name = "Wíndows Shöw"\neffect = "cut"\nscaling = "centered"\nsustain = 60\n'
        show = s.host_path("C:\\shows\\show.toml")
        os.makedirs(os.path.dirname(show), exist_ok=True)
        # Relative with \, and absolute with a drive letter; the output beside the file.
        with open(show, "w", encoding="utf-8") as f:
            f.write(keys + 'output = "out\\\\show.exe"\n'
                    'slides = ["..\\\\pictures\\\\red-320.bmp", "C:\\\\pictures\\\\blue-320.jpg"]\n')
        code, output = s.run(self.packer, "-q", "C:\\shows\\show.toml")
        self.assertEqual(code, 0, output)
        native_show = fixture_path("native-show.toml")
        with open(native_show, "w", encoding="utf-8") as f:
            f.write(keys + "slides = [%s]\n" % ", ".join('"%s"' % p for p in self.slides))
        native = fixture_path("native-show.exe")
        subprocess.run([PACKER, "-q", "-p", PLAYER, "-o", native, native_show], check=True)
        with open(native, "rb") as a, open(s.host_path("C:\\shows\\out\\show.exe"), "rb") as b:
            self.assertTrue(a.read() == b.read(), "the two packers wrote different bytes")


if __name__ == "__main__":
    unittest.main()
