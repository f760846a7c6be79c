"""A newcomer's first steps in tmux at 80 x 25: the hint line on the main screen, a roster
opened from the directory above it (its object files found beside it), F2 on the
character sheet, and a file that is no roster at all, which a save cuts only when the
user says so."""

import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from journey import BINARY, HINT, MAKE_SAMPLES, TITLE, Journey, run_unless_no_tmux  # noqa: E402
from tmux_driver import ProgramRun, make_sample_directory  # noqa: E402

GOLD = 68
TEXT_SIZE = 31037


class FirstRun(Journey):
    def start_in_parent(self, *args, extra=None):
        """The samples in try/ under a scratch directory, vantor started in the scratch
        directory with `args`."""
        parent = make_sample_directory(MAKE_SAMPLES)
        os.mkdir(os.path.join(parent, "try"))
        for name in os.listdir(parent):
            if name != "try":
                shutil.move(os.path.join(parent, name), os.path.join(parent, "try", name))
        for name, data in (extra or {}).items():
            with open(os.path.join(parent, "try", name), "wb") as f:
                f.write(data)
        self.run_ = ProgramRun([BINARY] + list(args), parent)
        self.addCleanup(self.run_.stop)
        self.tmux = self.run_.term
        self.wait_for(lambda rows: any(TITLE in row for row in rows), "no main screen")
        self.tmux.send("Escape", pause=0.3)
        return self.run_

    def test_objects_beside_the_roster_and_f2_on_the_sheet(self):
        run = self.start_in_parent("try/ROSTER.CHR")
        self.wait_for(lambda rows: rows[22][1:79] == HINT.ljust(78), "no hint line")
        self.tmux.send("v", "o")
        self.wait_for(lambda rows: any("*.ITM" in row for row in rows),
                      "the object files beside the roster were not offered")
        self.tmux.send("Enter")
        self.wait_for_text("Aldric's objects")
        self.tmux.send("Escape", "g")
        self.wait_for_text("CHANGE GOLD")
        self.tmux.send("6", "0", "0", "0", "Enter", "F2")

        def saved():
            data = run.read("try/ROSTER.CHR")
            return struct.unpack_from("<i", data, GOLD)[0] == 6000
        self.assertTrue(self.tmux.wait_until(saved), "F2 on the sheet did not save")
        self.wait_for(lambda rows: rows[24].startswith(" Press highlighted letter or Esc")
                      and "Gold: 6000" in rows[12], "the sheet did not stay open")
        self.tmux.send("Escape", "q")  # saved: no question
        self.assert_terminal_given_back()

    def test_a_file_that_is_no_roster_is_cut_only_when_asked(self):
        text = b"".join(b"line %d of a text file, not a roster\n" % i for i in range(900))
        run = self.start_in_parent("try/TEXT.CHR", extra={"TEXT.CHR": text[:TEXT_SIZE]})
        self.tmux.send("r", "F2")
        self.wait_for_text(" TRY/TEXT.CHR is not a whole roster (31037 bytes):", row=6)
        self.wait_for_text(" saving keeps 9400 of them. Save anyway? (Y/N)", row=7)
        self.tmux.send("n")
        self.wait_for(lambda rows: "Verify" not in rows[4], "the question stayed")
        self.assertEqual(len(run.read("try/TEXT.CHR")), TEXT_SIZE)
        self.tmux.send("F2")
        self.wait_for_text("Save anyway? (Y/N)", row=7)
        self.tmux.send("y")
        self.assertTrue(self.tmux.wait_until(lambda: len(run.read("try/TEXT.CHR")) == 9400))
        # Restore changed the current values; the names are the text's own bytes still.
        self.assertEqual(run.read("try/TEXT.CHR")[:16], text[:16])
        self.tmux.send("q")
        self.assert_terminal_given_back()


if __name__ == "__main__":
    run_unless_no_tmux()
