"""The bench scripts print a ratio only against a reference that ran: a missing
or failing one is named instead, and the script still ends well."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from harness import PACKER, ROOT, Frame, Frames

sys.path.insert(0, os.path.join(ROOT, "bench"))
import motion_bench  # noqa: E402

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


def frames_at(times_ms, seconds):
    """Frames changing at those times, sampled for seconds from 100.0 on."""
    return Frames([Frame(ms, "%x" % i, 128.0, 0.0) for i, ms in enumerate(times_ms)], len(times_ms) * 3, seconds,
                  100.0)


class MotionFiguresTest(unittest.TestCase):
    def test_each_case_is_measured_over_its_own_motion(self):
        steady = [1000 + 1000 / 60 * i for i in range(121)]  # 2 s at 60 Hz
        # Two of 120 gaps 40 ms late: the 99th percentile of 120 is the second longest.
        two_late = steady[:60] + [t + 40 for t in steady[60:90]] + [t + 80 for t in steady[90:]]
        classic = [1000 + 200 * i for i in range(11)]
        # The start, a way in, a rest, a cross-fade, a rest.
        two_slides = [0] + steady + [4000 + t for t in steady]
        # CPU read every 10 ms at half a second a second from the start on.
        cpu = [(100.0 + i / 100, i / 200) for i in range(1500)]
        for name, times, seconds, case, window, fps, p99 in [
            ("smooth slide", [0] + steady, 5, "slide", (1, 121), 60.0, 1000 / 60),
            ("two late frames", [0] + two_late, 5, "slide", (1, 121), 120 / 2.08, 1000 / 60 + 40),
            ("classic steps", [0] + classic, 5, "slide", (1, 11), 5.0, 200.0),
            ("cross-fade between two rests", two_slides, 9, "cross-fade", (122, 242), 60.0, 1000 / 60),
            ("pan and zoom from the first change on", [0] + steady, 3.5, "pan and zoom", (1, 121), 60.0, 1000 / 60),
        ]:
            with self.subTest(name):
                frames = frames_at(times, seconds)
                self.assertEqual(motion_bench.motion_window(frames, case), window)
                measured_fps, measured_p99, cpu_rate = motion_bench.figures(frames, window, cpu)
                self.assertAlmostEqual(measured_fps, fps, places=3)
                self.assertAlmostEqual(measured_p99, p99, places=3)
                self.assertAlmostEqual(cpu_rate, 0.5, places=3)

    def test_no_window_without_the_motion_seen(self):
        # The saver never came up; the second slide never came to rest.
        self.assertIsNone(motion_bench.motion_window(frames_at([0], 5), "slide"))
        self.assertIsNone(motion_bench.motion_window(frames_at([0, 1000, 1100], 3), "cross-fade"))


if __name__ == "__main__":
    unittest.main()
