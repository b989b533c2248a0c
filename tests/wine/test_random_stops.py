"""The full-screen saver ended at random moments: each end within a second of
its input, no crash in Wine's log, pictures never freed while the thread
draws. One run per moment here; scripts/random-stops.py runs a thousand."""
import os
import time
import unittest

import random_stops


class RandomStopsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bench = random_stops.StopBench("random-stops-test").__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.bench.__exit__(None, None, None)

    def test_the_log_shows_a_crash(self):
        # Without this, a campaign with no crashes could be one that cannot see them.
        self.assertIsNotNone(self.bench.crash_check())

    def test_every_moment_ends_promptly_and_cleanly(self):
        seed = int(os.environ.get("DIASCOPE_STOPS_SEED", time.time()))
        rng = random_stops.random.Random(seed)
        results = []
        for moment, program in random_stops.plan(len(random_stops.MOMENTS) + len(random_stops.GUARDED), seed):
            with self.subTest(moment=moment, program=program, seed=seed):
                result = self.bench.stop(moment, program, rng)
                results.append(result)
                self.assertEqual(result.faults(), [], str(result))
        print("\n" + "\n".join(random_stops.figures(results)))


if __name__ == "__main__":
    unittest.main()
