"""The kept fuzz corpus through the Windows build of each target under Wine,
with undefined behaviour trapping: every saved input runs to its end."""
import os
import unittest

from harness import BUILD, ROOT, WineSession

FUZZ_BUILD = os.environ.get("DIASCOPE_WIN_FUZZ_BUILD", os.path.join(BUILD, "win64-fuzz"))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def windows_path(path):
    """Wine shows the Linux root as drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class FuzzReplayTest(unittest.TestCase):
    def test_kept_corpus_replays_cleanly(self):
        targets = sorted(os.listdir(CORPUS))
        self.assertTrue(targets, "no kept corpus")
        with WineSession("fuzz-replay") as session:
            for target in targets:
                with self.subTest(target=target):
                    program = os.path.join(FUZZ_BUILD, target + "_fuzz.exe")
                    inputs = os.path.join(CORPUS, target)
                    count = len(os.listdir(inputs))
                    code, output = session.run(windows_path(program), windows_path(inputs), timeout=300)
                    self.assertEqual(code, 0, output[-2000:])
                    self.assertIn(f"replayed {count} inputs", output)


if __name__ == "__main__":
    unittest.main()
