#!/usr/bin/env python3
"""Adds up the JUnit files of several CTest runs into one closing line:
"N passed, N failed", with ", N skipped" when any test did not run.

A file that is missing (its stage never got as far as running tests) is named on
standard error and makes the exit status 1, as does any failed test.
"""
import sys
import xml.etree.ElementTree as ET


def count(paths):
    """Returns (passed, failed, skipped, missing paths) over the given JUnit files."""
    passed = failed = skipped = 0
    missing = []
    for path in paths:
        try:
            suite = ET.parse(path).getroot()
        except (OSError, ET.ParseError):
            missing.append(path)
            continue
        for case in suite.iter("testcase"):
            status = case.get("status")
            if status == "run":
                passed += 1
            elif status == "fail":
                failed += 1
            else:  # notrun (a skip) or disabled
                skipped += 1
    return passed, failed, skipped, missing


def total_line(passed, failed, skipped):
    line = f"{passed} passed, {failed} failed"
    return line + f", {skipped} skipped" if skipped else line


def main(paths):
    passed, failed, skipped, missing = count(paths)
    for path in missing:
        print(f"test_total: no results in {path} (that stage ran no tests)", file=sys.stderr)
    print(total_line(passed, failed, skipped))
    return 1 if failed or missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
