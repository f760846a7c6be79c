"""scripts/test_total.py against the JUnit files of real CTest runs of a scratch project."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "test_total.py"
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CTEST = os.environ.get("CTEST_COMMAND", "ctest")

# Each scratch project: name -> (test command, test properties).
PROJECT = """cmake_minimum_required(VERSION 3.25)
project(scratch NONE)
enable_testing()
{tests}
"""


def make_project(directory, tests):
    lines = []
    for name, (command, props) in tests.items():
        lines.append(f'add_test(NAME {name} COMMAND sh -c "{command}")')
        if props:
            lines.append(f"set_tests_properties({name} PROPERTIES {props})")
    (directory / "CMakeLists.txt").write_text(PROJECT.format(tests="\n".join(lines)))
    build = directory / "build"
    subprocess.run([CMAKE, "-S", str(directory), "-B", str(build)], check=True,
                   stdout=subprocess.DEVNULL)
    junit = directory / "results.xml"
    subprocess.run([CTEST, "--test-dir", str(build), "--output-junit", str(junit)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return junit


def total(*paths):
    run = subprocess.run([sys.executable, str(SCRIPT), *map(str, paths)],
                         capture_output=True, text=True)
    return run.returncode, run.stdout, run.stderr


class Total(unittest.TestCase):
    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="vantor-total-"))
        self.addCleanup(subprocess.run, ["rm", "-rf", str(self.dir)])

    def stage(self, name, tests):
        directory = self.dir / name
        directory.mkdir()
        return make_project(directory, tests)

    def test_counts_are_summed_over_the_stages(self):
        first = self.stage("first", {
            "ok1": ("true", ""), "ok2": ("true", ""), "bad": ("false", ""),
            "skip": ("exit 77", "SKIP_RETURN_CODE 77")})
        second = self.stage("second", {
            "ok3": ("true", ""), "off": ("true", "DISABLED ON"), "bad2": ("exit 3", "")})
        status, out, _ = total(first, second)
        self.assertEqual(out, "3 passed, 2 failed, 2 skipped\n")
        self.assertEqual(status, 1)

    def test_all_passed_names_no_skips_and_succeeds(self):
        only = self.stage("only", {"a": ("true", ""), "b": ("true", "")})
        status, out, err = total(only, only)
        self.assertEqual((status, out, err), (0, "4 passed, 0 failed\n", ""))

    def test_a_stage_without_results_fails_but_the_line_still_closes(self):
        only = self.stage("only", {"a": ("true", "")})
        status, out, err = total(only, self.dir / "never-written.xml")
        self.assertEqual(status, 1)
        self.assertEqual(out, "1 passed, 0 failed\n")
        self.assertIn("never-written.xml", err)


if __name__ == "__main__":
    unittest.main()
