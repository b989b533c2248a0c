"""The same commit gives the same downloads: scripts/release.sh run again on
the same built programs, with another temporary folder, writes the same
bytes as the run in DIASCOPE_DIST; nothing inside names a folder of the build
machine; and the Studio linked again in another folder is the same file."""
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build")
DIST = os.environ.get("DIASCOPE_DIST", os.path.join(ROOT, "dist"))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def unpack(dist, into):
    """Every file the downloads in dist hold, unpacked under into."""
    for name in sorted(os.listdir(dist)):
        path = os.path.join(dist, name)
        if name.endswith(".msi"):
            subprocess.run(["msiextract", "-C", os.path.join(into, "msi"), path], check=True, stdout=subprocess.DEVNULL)
        elif name.endswith(".zip"):
            subprocess.run(["unzip", "-q", path, "-d", os.path.join(into, "zip")], check=True)
        elif name.endswith(".deb"):
            subprocess.run(["dpkg-deb", "-R", path, os.path.join(into, "deb")], check=True)


class ReproducibleTest(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(os.path.join(DIST, "SHA256SUMS")):
            self.skipTest("no release in " + DIST + ": run scripts/release.sh first")
        self.work = tempfile.mkdtemp(prefix="again-", dir=BUILD)
        self.addCleanup(shutil.rmtree, self.work, True)

    def test_a_second_run_writes_the_same_bytes_and_no_build_folder(self):
        again = os.path.join(self.work, "dist")
        temp = os.path.join(self.work, "tmp")
        os.makedirs(temp)
        subprocess.run([os.path.join(ROOT, "scripts", "release.sh"), "--no-build", "--out", again], check=True,
                       env=dict(os.environ, TMPDIR=temp), stdout=subprocess.DEVNULL)
        self.assertEqual(read(os.path.join(again, "SHA256SUMS")), read(os.path.join(DIST, "SHA256SUMS")))
        self.assertEqual(sorted(os.listdir(again)), sorted(os.listdir(DIST)))
        for name in os.listdir(DIST):
            self.assertTrue(read(os.path.join(again, name)) == read(os.path.join(DIST, name)), name)

        unpacked = os.path.join(self.work, "unpacked")
        unpack(DIST, unpacked)
        found = subprocess.run(["grep", "-rlaF", "-e", ROOT, "-e", temp, unpacked], stdout=subprocess.PIPE).stdout
        self.assertEqual(found.decode(), "", "files naming a folder of the build machine")

    def test_the_studio_linked_in_another_folder_is_the_same_file(self):
        tree = os.path.join(BUILD, "win64")
        command = subprocess.run(["ninja", "-C", tree, "-t", "commands", "diascope-studio"], check=True,
                                 stdout=subprocess.PIPE).stdout.decode().splitlines()[-1]
        link = shlex.split(re.sub(r"^: && | && :$", "", command))
        # The link's inputs, at the same places relative to the new folder.
        for arg in link[1:]:
            if not os.path.isabs(arg) and os.path.isfile(os.path.join(tree, arg)):
                os.makedirs(os.path.join(self.work, os.path.dirname(arg)), exist_ok=True)
                shutil.copy(os.path.join(tree, arg), os.path.join(self.work, arg))
        subprocess.run(link, cwd=self.work, check=True)
        self.assertTrue(read(os.path.join(self.work, "diascope-studio.exe")) ==
                        read(os.path.join(tree, "diascope-studio.exe")),
                        "the Studio's bytes depend on the folder it is linked in")


if __name__ == "__main__":
    unittest.main()
