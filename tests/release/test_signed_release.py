"""scripts/release.sh --sign signs the Studio, the Windows packer and the
Windows Installer package with the certificate, its password taken as the
packer's --sign takes it; a wrong password fails and says so."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RELEASE = os.path.join(ROOT, "scripts", "release.sh")


def verified(path, ca):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT).returncode == 0


class SignedReleaseTest(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(os.path.join(ROOT, "build", "win64", "diascope-studio.exe")):
            self.skipTest("no Windows build: run scripts/release.sh first")
        self.work = tempfile.mkdtemp(prefix="diascope-signed-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.key, self.ca, self.pfx = (os.path.join(self.work, n) for n in ("key.pem", "ca.pem", "cert.pfx"))
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", self.key, "-out",
                        self.ca, "-days", "30", "-subj", "/CN=Diascope test"], check=True, stderr=subprocess.DEVNULL)
        subprocess.run(["openssl", "pkcs12", "-export", "-in", self.ca, "-inkey", self.key, "-out", self.pfx,
                        "-passout", "pass:harbour"], check=True)

    def release(self, out, password):
        return subprocess.run([RELEASE, "--no-build", "--out", out, "--sign", self.pfx], cwd=self.work,
                              env=dict(os.environ, DIASCOPE_SIGN_PASSWORD=password), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)

    def test_signs_the_windows_programs_and_the_package(self):
        out = os.path.join(self.work, "dist")
        done = self.release(out, "harbour")
        self.assertEqual(done.returncode, 0, done.stdout.decode())
        msi = [n for n in os.listdir(out) if n.endswith(".msi")][0]
        self.assertTrue(verified(os.path.join(out, msi), self.ca))
        unpacked = os.path.join(self.work, "zip")
        subprocess.run(["unzip", "-q", [os.path.join(out, n) for n in os.listdir(out) if n.endswith(".zip")][0],
                        "-d", unpacked], check=True)
        folder = os.path.join(unpacked, os.listdir(unpacked)[0])
        for program in ("diascope-studio.exe", "diascope-pack.exe"):
            self.assertTrue(verified(os.path.join(folder, program), self.ca), program)

        wrong = self.release(os.path.join(self.work, "wrong"), "stormy")
        self.assertEqual(wrong.returncode, 1)
        self.assertIn("release.sh: signing diascope-studio.exe with " + self.pfx + " failed", wrong.stdout.decode())


if __name__ == "__main__":
    unittest.main()
