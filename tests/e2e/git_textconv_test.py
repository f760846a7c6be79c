"""The recipe for keeping a roster in git, run in a real repository: with
`ROSTER.CHR diff=vantor` in .gitattributes and `vantor --list --long` as the textconv of
that diff driver, `git diff` shows a change of gold as one line out and one line in, each
naming the character, instead of "Binary files differ"."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

BINARY = os.environ["VANTOR_BINARY"]
MAKE_SAMPLES = os.environ["VANTOR_MAKE_SAMPLES"]


class GitTextconv(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        # Nobody's own git settings take part.
        self.env = dict(os.environ, GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1",
                        GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@example.org",
                        GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@example.org")
        subprocess.run([MAKE_SAMPLES, self.dir.name], check=True, stdout=subprocess.DEVNULL)

    def run_in(self, *args, stdin=None):
        done = subprocess.run(args, cwd=self.dir.name, env=self.env, input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        return done.stdout

    def git(self, *args):
        return self.run_in("git", *args)

    def changed_lines(self, diff):
        return [line for line in diff.splitlines()
                if line[:1] in "+-" and not line.startswith(("+++", "---"))]

    def close_up(self):
        """The sample roster has an empty slot, which the first save closes up."""
        self.run_in(BINARY, "--quiet", "--import", "-", stdin=self.run_in(BINARY, "--export"))

    def test_a_change_of_gold_is_one_line_that_names_the_character(self):
        self.close_up()
        self.git("init", "-q")
        with open(os.path.join(self.dir.name, ".gitattributes"), "w") as f:
            f.write("ROSTER.CHR diff=vantor\n")
        self.git("config", "diff.vantor.textconv", f"'{BINARY}' --list --long")
        self.git("add", ".gitattributes", "ROSTER.CHR")
        self.git("commit", "-q", "-m", "The party before the dungeon")

        document = json.loads(self.run_in(BINARY, "--export"))
        aldric = document["characters"][0]
        self.assertEqual(aldric["name"], "Aldric")
        aldric["gold"] += 1000
        self.run_in(BINARY, "-q", "--import", "-", stdin=json.dumps(document))

        diff = self.git("diff")
        self.assertNotIn("Binary files", diff)
        self.assertEqual(self.changed_lines(diff),
                         [f"-[Aldric] Gold: {aldric['gold'] - 1000}",
                          f"+[Aldric] Gold: {aldric['gold']}"])
        # The roster itself went into the repository unchanged: its bytes, not the text.
        committed = subprocess.run(["git", "show", "HEAD:ROSTER.CHR"], cwd=self.dir.name,
                                   env=self.env, stdout=subprocess.PIPE, check=True).stdout
        self.assertEqual(len(committed) % 94, 0)

    def test_objects_by_name_on_both_sides_with_the_object_file_named(self):
        """One object file beside the roster names the objects in the working tree's
        listing, but git lists the committed side from a temporary file elsewhere: the
        recipe names the object file, which git finds from the repository's top."""
        os.remove(os.path.join(self.dir.name, "ARMOUR.ITM"))
        self.close_up()
        self.git("init", "-q")
        with open(os.path.join(self.dir.name, ".gitattributes"), "w") as f:
            f.write("ROSTER.CHR diff=vantor\n")
        self.git("config", "diff.vantor.textconv", f"'{BINARY}' --list --long --objects WEAPONS.ITM")
        self.git("add", ".gitattributes", "ROSTER.CHR", "WEAPONS.ITM")
        self.git("commit", "-q", "-m", "The party")
        listing = self.run_in(BINARY, "--list", "--long")
        self.assertIn("[Aldric] Object 1: Short Sword\n", listing)
        document = json.loads(self.run_in(BINARY, "--export"))
        document["characters"][0]["objects"][0]["item"] = 1
        self.run_in(BINARY, "-q", "--import", "-", stdin=json.dumps(document))
        os.mkdir(os.path.join(self.dir.name, "notes"))  # git diff run from below the top
        done = subprocess.run(["git", "diff"], cwd=os.path.join(self.dir.name, "notes"),
                              env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.changed_lines(done.stdout),
                         ["-[Aldric] Object 1: Short Sword", "+[Aldric] Object 1: Dagger"])

    def test_without_the_recipe_git_sees_a_binary_file(self):
        self.git("init", "-q")
        self.git("add", "ROSTER.CHR")
        self.git("commit", "-q", "-m", "party")
        self.close_up()
        self.assertIn("Binary files", self.git("diff"))


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print(f"{result.testsRun - failed} passed, {failed} failed")
    sys.exit(1 if failed else 0)
