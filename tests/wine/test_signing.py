"""A saver signed by the packer (--sign): the signature verifies and covers the
pictures, the player still reads its payload, and it runs under Wine without
an error box. The certificate is made at test time."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import PACKER, PLAYER, WineSession
from payload_files import make_picture

PASSWORD = "pack secret"


def run(*args, env=None):
    return subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)


class SigningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="diascope-sign-")
        key, cls.cert, cls.pfx = (os.path.join(cls.dir, n) for n in ("key.pem", "cert.pem", "cert.pfx"))
        for args in (["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cls.cert,
                      "-subj", "/CN=Diascope Test", "-days", "2"],
                     ["openssl", "pkcs12", "-export", "-inkey", key, "-in", cls.cert, "-out", cls.pfx,
                      "-passout", "pass:" + PASSWORD]):
            done = run(*args)
            assert done.returncode == 0, done.stdout
        cls.slide = make_picture("sign-noise.jpg", "plasma:red-blue")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def pack(self, name, *options, env_password=PASSWORD):
        out = os.path.join(self.dir, name)
        env = dict(os.environ)
        env.pop("DIASCOPE_SIGN_PASSWORD", None)
        if env_password is not None:
            env["DIASCOPE_SIGN_PASSWORD"] = env_password
        done = run(PACKER, "-q", "-p", PLAYER, "-o", out, "--sustain", "60", *options, self.slide, env=env)
        return out, done

    def verify(self, path):
        return run("osslsigncode", "verify", "-CAfile", self.cert, "-in", path)

    def test_signed_saver_verifies_reads_and_runs(self):
        path, done = self.pack("signed.exe", "--sign", self.pfx)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertFalse(os.path.exists(path + ".unsigned"))
        checked = self.verify(path)
        self.assertEqual(checked.returncode, 0, checked.stdout)
        listed = run(PACKER, "inspect", path)
        self.assertEqual(listed.returncode, 0, listed.stdout)
        self.assertIn(b"slide 1", listed.stdout)
        with WineSession("signing") as session:
            saver = session.install(path, "C:\\savers\\Signed.scr")
            started = session.start(saver, "/s")
            session.find_window("Screen Saver Window")
            self.assertEqual(started.message_boxes(), [])
            session.key("x")
            self.assertEqual(started.wait(10), 0)

        # One byte of the picture changed: the signature no longer holds.
        with open(self.slide, "rb") as f:
            picture = f.read()
        with open(path, "rb") as f:
            signed = bytearray(f.read())
        at = signed.find(picture[200:232])
        self.assertGreater(at, 0, "the picture is stored as it is")
        signed[at] ^= 0x01
        tampered = os.path.join(self.dir, "tampered.exe")
        with open(tampered, "wb") as f:
            f.write(signed)
        self.assertNotEqual(self.verify(tampered).returncode, 0)

    def test_password_from_a_file(self):
        secret = os.path.join(self.dir, "password.txt")
        with open(secret, "w") as f:
            f.write(PASSWORD + "\n")
        path, done = self.pack("from-file.exe", "--sign", self.pfx, "--sign-password-file", secret,
                               env_password=None)
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(self.verify(path).returncode, 0)

    def test_wrong_password_fails_and_writes_nothing(self):
        path, done = self.pack("wrong.exe", "--sign", self.pfx, env_password="not it")
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(b"signing with", done.stdout)
        self.assertFalse(os.path.exists(path))
        self.assertFalse(os.path.exists(path + ".unsigned"))


if __name__ == "__main__":
    unittest.main()
