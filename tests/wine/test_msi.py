"""The packer's Windows Installer package under Wine's msiexec: a silent
install puts the saver, byte for byte, into the 64-bit system folder and into
the list of installed programs, the saver runs from there, a later package of
the same saver replaces it, and uninstalling removes it."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import PACKER, WineSession, wait_until
from payload_files import make_picture, pack

UNINSTALL = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
RED, GREEN = (255, 0, 0), (0, 255, 0)


def build_msi(saver, msi, *options):
    done = subprocess.run([PACKER, "msi", saver, "-o", msi, *options], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    assert done.returncode == 0, done.stdout.decode()
    return msi


def product_code(msi):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], check=True, stdout=subprocess.PIPE).stdout
    for line in table.decode().splitlines():
        if line.startswith("ProductCode\t"):
            return line.split("\t")[1]
    raise AssertionError("no ProductCode in " + msi)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class MsiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="diascope-msi-")
        cls.session = WineSession("msi").__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)
        shutil.rmtree(cls.dir, ignore_errors=True)

    def saver(self, name, colour, file_name, *options):
        slide = make_picture("msi-%s.bmp" % colour, "xc:" + colour)
        return pack(file_name, [slide], "-n", name, "--sustain", "60", *options)

    def msiexec(self, action, msi):
        """msiexec ACTION PACKAGE /qn, the package copied into the prefix:
        (exit code, output)."""
        windows_path = self.session.install(msi, "C:\\packages\\" + os.path.basename(msi))
        return self.session.run("msiexec", action, windows_path, "/qn", timeout=180)

    def installed_file(self, name):
        return self.session.host_path("C:\\windows\\system32\\%s.scr" % name)

    def listed_name(self, msi):
        """The package's name in the list of installed programs, or None. Read
        from regedit's export, which keeps every character where reg's console
        output passes through the OEM code page."""
        exported = "C:\\packages\\listed.reg"
        host = self.session.host_path(exported)
        if os.path.exists(host):
            os.remove(host)
        self.session.wine("regedit", "/E", exported, UNINSTALL + product_code(msi))
        if not os.path.exists(host):
            return None
        with open(host, encoding="utf-16") as f:
            for line in f:
                if line.startswith('"DisplayName"="'):
                    return line.rstrip("\r\n")[len('"DisplayName"="'):-1]
        return None

    def shows(self, name, colour):
        """The installed saver runs full screen and shows its slide."""
        self.session.mouse_to(10, 10)
        run = self.session.start("C:\\windows\\system32\\%s.scr" % name, "/s")
        self.session.find_window("Screen Saver Window")
        shown = wait_until(lambda: self.session.screen()[10, 10] == colour, 20)
        self.session.key("x")
        self.assertEqual(run.wait(15), 0, run.output())
        return shown

    def test_install_run_upgrade_uninstall(self):
        name = "Fleet Show"
        first = self.saver(name, "red", "msi-first.exe")
        first_msi = build_msi(first, os.path.join(self.dir, "first.msi"), "--msi-version", "2.0.0")
        code, output = self.msiexec("/i", first_msi)
        self.assertEqual(code, 0, output)
        target = self.installed_file(name)
        self.assertEqual(read(target), read(first))
        self.assertEqual(self.listed_name(first_msi), name)
        self.assertTrue(self.shows(name, RED), "the installed saver did not show its slide")

        # A later package of the same saver, of a lower version (1.x derived
        # from the content), replaces the first in place.
        second = self.saver(name, "lime", "msi-second.exe")
        second_msi = build_msi(second, os.path.join(self.dir, "second.msi"))
        code, output = self.msiexec("/i", second_msi)
        self.assertEqual(code, 0, output)
        self.assertEqual(read(target), read(second))
        self.assertIsNone(self.listed_name(first_msi), "the first package is still installed")
        self.assertEqual(self.listed_name(second_msi), name)
        self.assertTrue(self.shows(name, GREEN), "the upgraded saver did not show its slide")

        code, output = self.msiexec("/x", second_msi)
        self.assertEqual(code, 0, output)
        self.assertFalse(os.path.exists(target))
        self.assertIsNone(self.listed_name(second_msi))

    def test_name_with_blanks_and_upper_half_bytes(self):
        cases = [("Caf\u00e9 \u00c6r\u00f8 Show \u00ff", "1252"),  # bytes E9, C6, F8, FF
                 ("\u0141\u00f3d\u017a Show", "1250"),  # A3, F3, 9F
                 ("\u8868\u793a Show", "932")]  # 95 5C 8E A6: a "\\" as a second byte
        for number, (name, code_page) in enumerate(cases):
            with self.subTest(name=name):
                saver = self.saver(name, "red", "msi-odd-%d.exe" % number, "--codepage", code_page)
                msi = build_msi(saver, os.path.join(self.dir, "odd-%d.msi" % number), "--codepage", code_page)
                code, output = self.msiexec("/i", msi)
                self.assertEqual(code, 0, output)
                target = self.installed_file(name)
                self.assertTrue(os.path.exists(target), os.listdir(os.path.dirname(target)))
                self.assertEqual(read(target), read(saver))
                self.assertEqual(self.listed_name(msi), name)
                code, output = self.msiexec("/x", msi)
                self.assertEqual(code, 0, output)
                self.assertFalse(os.path.exists(target))


if __name__ == "__main__":
    unittest.main()
