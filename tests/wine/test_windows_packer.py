"""The packer's Windows build under Wine: the same command line packs the same
bytes as the native packer (a name beyond ASCII included, and pictures and an
output named with characters the system's ANSI code page cannot hold), the
result runs as a screen saver, what the Windows build cannot do (signing) is
refused with a message and no file, and the author's own files are never its
output."""
import os
import subprocess
import unittest

from harness import PACKER, PLAYER, WIN_BUILD, WineSession
from payload_files import fixture_path, make_picture
from test_saver import RED, SaverSession

WIN_PACKER = os.path.join(WIN_BUILD, "diascope-pack.exe")
OPTIONS = ["-n", "Wíndows Shöw", "-u", "http://example.com/", "-e", "cut", "-s", "centered", "--transition", "0",
           "--sustain", "60", "--monitors", "same"]
# Code page 1252 holds é but neither Greek nor Japanese. The PNG is stored as
# a BMP: the comparison is of the files named, not of the builds' JPEG coders.
BEYOND_CODE_PAGE = [("café.bmp", "xc:red"), ("Φωτογραφία.jpg", "xc:blue"), ("写真.png", "xc:yellow")]
BEYOND_FOLDER = "C:\\Bilder Φ 写真\\"
BEYOND_OPTIONS = OPTIONS + ["--format", "bmp"]
# The same as a show file's keys.
BEYOND_KEYS = ('name = "Wíndows Shöw"\nurl = "http://example.com/"\neffect = "cut"\nscaling = "centered"\n'
               'transition = 0\nsustain = 60\nmonitors = "same"\nformat = "bmp"\n')
NLS = r"HKLM\System\CurrentControlSet\Control\Nls\CodePage"


def readable(output):
    """What the packer printed (UTF-8 when redirected) as text."""
    return output.encode("latin-1").decode("utf-8", errors="replace")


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
        cls.beyond = [make_picture(name, recipe) for name, recipe in BEYOND_CODE_PAGE]
        cls.beyond_inputs = [s.install(p, BEYOND_FOLDER + os.path.basename(p)) for p in cls.beyond]
        # A packer in such a folder finds the player beside it.
        cls.beyond_packer = s.install(WIN_PACKER, BEYOND_FOLDER + "diascope-pack.exe")
        s.install(PLAYER, BEYOND_FOLDER + "diascope.exe")

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def test_packs_as_the_native_packer_does_and_the_saver_runs(self):
        s = self.session
        # This case asks for classic motion; the others pack the default.
        options = OPTIONS + ["--motion", "classic"]
        code, output = s.run(self.packer, "-q", "-o", "C:\\out\\show.exe", *options, *self.inputs)
        self.assertEqual(code, 0, output)
        native = fixture_path("native-packed.exe")
        subprocess.run([PACKER, "-q", "-p", PLAYER, "-o", native, *options, *self.slides], check=True)
        with open(native, "rb") as a, open(s.host_path("C:\\out\\show.exe"), "rb") as b:
            self.assertTrue(a.read() == b.read(), "the two packers wrote different bytes")

        code, listed = s.run(self.packer, "inspect", "C:\\out\\show.exe")
        self.assertEqual(code, 0, listed)
        self.assertIn('"Wíndows Shöw"', readable(listed))
        self.assertIn("slide 2", listed)
        self.assertIn("show options: placement whole, monitors same, motion classic", listed)

        saver = s.install(s.host_path("C:\\out\\show.exe"), "C:\\savers\\Show.scr")
        runner = SaverSession(s, saver)
        run = runner.start(first=RED)
        runner.assert_running_then_ended(self, run, lambda: s.key("x"))

    def test_names_beyond_the_code_page_pack_as_natively_from_the_command_line_and_a_show_file(self):
        s = self.session
        self.assertEqual(s.reg_query(NLS, "ACP"), ("REG_SZ", "1252"))
        native = fixture_path("native-beyond.exe")
        subprocess.run([PACKER, "-q", "-p", PLAYER, "-o", native, *BEYOND_OPTIONS, *self.beyond], check=True)
        with open(native, "rb") as f:
            expected = f.read()

        output = "C:\\out\\Ausstellung Ψ 展示.exe"
        code, text = s.run(self.beyond_packer, "-o", output, *BEYOND_OPTIONS, *self.beyond_inputs)
        self.assertEqual(code, 0, text)
        for path in self.beyond_inputs + ["wrote " + output]:
            self.assertIn(path, readable(text))
        with open(s.host_path(output), "rb") as f:
            self.assertTrue(f.read() == expected, "the two packers wrote different bytes")
        code, listed = s.run(self.packer, "inspect", output)
        self.assertEqual(code, 0, listed)
        self.assertIn(output + ": %d bytes" % len(expected), readable(listed))
        self.assertIn("show options: placement whole, monitors same, motion smooth", listed)

        # A show file's text is UTF-8 whatever the command line; the output's
        # folder is made.
        show = s.host_path("C:\\shows\\beyond.toml")
        os.makedirs(os.path.dirname(show), exist_ok=True)
        with open(show, "w", encoding="utf-8") as f:
            f.write(BEYOND_KEYS + 'output = "..\\\\Ausgabe Ψ\\\\Φ 写真.exe"\nslides = [%s]\n' % ", ".join(
                '"%s"' % p.replace("\\", "\\\\") for p in self.beyond_inputs))
        code, text = s.run(self.packer, "-q", "C:\\shows\\beyond.toml")
        self.assertEqual(code, 0, text)
        with open(s.host_path("C:\\Ausgabe Ψ\\Φ 写真.exe"), "rb") as f:
            self.assertTrue(f.read() == expected, "the show file packed other bytes than the native packer")

    def test_errors_name_text_beyond_the_code_page(self):
        s = self.session
        missing = BEYOND_FOLDER + "Φάντασμα 幽霊.jpg"
        cases = [
            ([self.beyond_inputs[0], missing], 1,
             "an input cannot be read; nothing was converted:\n  %s: no such file" % missing),
            # Not packed as '?', which the player would show.
            (["-n", "Ψ Show", self.inputs[0]], 2, 'the name: code page 1252 has no "Ψ" (U+03A8)'),
        ]
        for args, status, message in cases:
            with self.subTest(message):
                code, text = s.run(self.packer, "-q", "-o", "C:\\out\\refused.exe", *args)
                self.assertEqual(code, status, text)
                self.assertIn(message, readable(text).replace("\r\n", "\n"))
                self.assertFalse(os.path.exists(s.host_path("C:\\out\\refused.exe")))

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
