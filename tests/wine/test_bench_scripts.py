"""The bench scripts print a ratio only against a reference that ran: a missing
or failing one is named instead, and the script still ends well."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import PACKER, ROOT

FAILING = '#!/bin/sh\necho "{0}: not here" >&2\nexit 127\n'


def stub(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


class BenchScriptsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.photo = os.path.join(self.folder, "photo.jpg")
        subprocess.run(["convert", "-size", "64x48", "plasma:", self.photo], check=True)

    def run_script(self, script, *args, stubs=None, **env):
        bin_dir = tempfile.mkdtemp(dir=self.folder)
        for name, text in (stubs or {}).items():
            stub(bin_dir, name, text)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], JPEG_FILE=self.photo, **env)
        done = subprocess.run([os.path.join(ROOT, "bench", script), *args], env=env, timeout=300,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(done.returncode, 0, done.stdout)
        return done.stdout

    def test_packing_bench_gives_no_ratio_against_a_failed_vipsthumbnail(self):
        packers = os.path.dirname(PACKER)
        for name, stubs, expected in [
            ("vipsthumbnail runs", {}, r"vipsthumbnail [\d.]+ s per photo, ratio [\d.]+"),
            ("vipsthumbnail fails", {"vipsthumbnail": FAILING.format("vipsthumbnail")},
             r"vipsthumbnail failed \(exit status \d+: vipsthumbnail: not here\), so no ratio"),
        ]:
            with self.subTest(name):
                out = self.run_script("pack_bench.sh", "2", stubs=stubs, NATIVE_DIR=packers)
                lines = out.splitlines()
                self.assertEqual(len(lines), 2, out)  # one job, two jobs
                for line in lines:
                    self.assertRegex(line, r"packer [\d.]+ s per photo")
                    self.assertRegex(line, expected)

    def test_decoding_bench_names_the_side_that_failed_and_gives_no_ratio_against_it(self):
        native = os.path.join(self.folder, "native")
        os.makedirs(native)
        stub(native, "jpeg_decode_bench",
             '#!/bin/sh\necho "name,iterations,real_time"\necho \'"BM_Decode",1,50.0\'\n')
        open(os.path.join(self.folder, "jpeg_decode_bench_win.exe"), "w").close()
        wine_runs = "#!/bin/sh\nprintf 'runs_ms 60.0 61.0 62.0\\r\\n'\n"
        # winepath would make a Wine prefix of its own.
        winepath = '#!/bin/sh\necho "$2"\n'
        for name, stubs, expected in [
            ("djpeg fails", {"wine": wine_runs, "djpeg": FAILING.format("djpeg")},
             [r"windows/native: median 1\.220, min 1\.200", r"djpeg \(whole process\): failed \(exit status 127",
              r"ours/djpeg: +no ratio: djpeg failed"]),
            ("the Windows build prints nothing", {"wine": "#!/bin/sh\n"},
             [r"windows DecodeJpeg \(wine\): failed \(no decode times", r"windows/native: no ratio: windows failed",
              r"ours/djpeg: +median [\d.]+, min [\d.]+"]),
        ]:
            with self.subTest(name):
                out = self.run_script("jpeg_ratio.sh", "1", stubs=dict(stubs, winepath=winepath),
                                      NATIVE_DIR=native, WIN_DIR=self.folder)
                for pattern in expected:
                    self.assertRegex(out, pattern)
                self.assertEqual(len(re.findall(r"median [\d.]+, min", out)), 1, out)


if __name__ == "__main__":
    unittest.main()
