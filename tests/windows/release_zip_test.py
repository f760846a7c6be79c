"""The Windows zip as a player gets it (VANTOR_TEST_ZIP, made by cmake/windows_zip.cmake):
what is in it, what README.txt says, the program's icon, version and manifest, and, under
Xvfb, a double-click on vantor.exe as Explorer makes it (`wine start /d FOLDER`): in a game
folder it edits and saves, in a folder without a roster it says where it looked and waits
for a key. Ends, as unittest does, with its count.

The double-click runs in a Wine prefix of its own (VANTOR_WINE_DESKTOP), whose server
starts with the display: the windows stage's server has none. VANTOR_CONSOLE_TEXT is a
Windows program that reads the text of vantor's console window."""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from xvfb_display import start_xvfb  # noqa: E402

ZIP = os.environ.get("VANTOR_TEST_ZIP", "build-windows/test-zip/vantor.zip")
CONSOLE_TEXT = os.environ.get("VANTOR_CONSOLE_TEXT", "build-windows/tests/windows/console_text.exe")
PREFIX = os.environ.get("VANTOR_WINE_DESKTOP", "build-windows/wine-desktop")
LICENSE = os.environ.get("VANTOR_LICENSE", "LICENSE")
VERSION = os.environ.get("VANTOR_VERSION", "1.0")
GOLD = 68  # the first record's gold, a 32-bit number


def unzip(into):
    with zipfile.ZipFile(ZIP) as archive:
        archive.extractall(into)


class Contents(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(ZIP) as archive:
            cls.names = sorted(archive.namelist())
            cls.readme = archive.read("README.txt")
            cls.exe = archive.read("vantor.exe")

    def test_the_program_and_its_readme_at_the_top_the_examples_in_their_folder(self):
        self.assertEqual(self.names, ["LICENSE.txt", "README.txt", "examples/",
                                      "examples/ARMOUR.ITM", "examples/ROSTER.CHR",
                                      "examples/WEAPONS.ITM", "vantor.exe"])

    def test_readme_is_windows_text_for_a_player(self):
        text = self.readme.decode("ascii")
        self.assertNotIn("\n", text.replace("\r\n", ""), "a line end that is not CRLF")
        self.assertIn("vantor %s" % VERSION, text)
        # A Linux user's or a developer's words, and Markdown, have no place in it.
        for foreign in ("make ", "sudo", "apt-get", "~/", "man vantor", "```", "](", "jq ",
                        "$SIMPLE", "Linux terminal"):
            self.assertNotIn(foreign, text)
        for told in ("ROSTER.CHR", "DOSBox", "Double-click vantor.exe",
                     "drag ROSTER.CHR", "Windows protected your PC", "Run anyway",
                     "examples", "F2", "Esc", "%s" % "SIMPLE_BACKUP_SUFFIX"):
            self.assertIn(told, text)
        self.assertLessEqual(max(len(line) for line in text.split("\r\n")), 78)

    def test_program_has_no_time_stamp(self):
        header = struct.unpack_from("<I", self.exe, 0x3C)[0]
        self.assertEqual(self.exe[header:header + 4], b"PE\0\0")
        self.assertEqual(struct.unpack_from("<I", self.exe, header + 8)[0], 0)

    def resources(self, *args):
        with tempfile.TemporaryDirectory() as directory:
            exe = os.path.join(directory, "vantor.exe")
            with open(exe, "wb") as f:
                f.write(self.exe)
            return subprocess.run(["wrestool"] + list(args) + [exe], capture_output=True,
                                  check=True).stdout

    def test_icon_version_and_manifest(self):
        listed = self.resources("-l").decode()
        self.assertIn("type=group_icon", listed)
        self.assertEqual(listed.count("[type=icon "), 4, listed)
        version = self.resources("-x", "--raw", "--type=16").decode("utf-16-le", errors="replace")
        with open(LICENSE, encoding="utf-8") as f:
            copyright_line = next(line.strip() for line in f if line.startswith("Copyright"))
        for key, value in (("ProductName", "vantor"), ("FileDescription", "Vantor Character Editor"),
                           ("ProductVersion", VERSION), ("FileVersion", VERSION),
                           ("OriginalFilename", "vantor.exe"), ("LegalCopyright", copyright_line)):
            self.assertRegex(version, re.escape(key) + "\0+" + re.escape(value) + "\0", key)
        manifest = self.resources("-x", "--raw", "--type=24").decode("utf-8")
        for setting in ("<activeCodePage", ">UTF-8</activeCodePage>", ">true</longPathAware>",
                        '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>',
                        'level="asInvoker"'):
            self.assertIn(setting, manifest)


class Desktop:
    """Xvfb and a Wine server of its own that knows it."""

    def __init__(self):
        self.xvfb, display = start_xvfb()
        os.makedirs(PREFIX, exist_ok=True)
        self.env = dict(os.environ, DISPLAY=display, WINEPREFIX=os.path.abspath(PREFIX),
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        # A server left by an earlier run of this prefix knew another display.
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True)
        # The first program of a new prefix makes it: a minute and more on a loaded machine.
        subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=240)

    def windows_path(self, path):
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def double_click(self, folder):
        subprocess.run(["wine", "start", "/d", self.windows_path(folder),
                        self.windows_path(os.path.join(folder, "vantor.exe"))], env=self.env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120, check=True)

    def console_text(self):
        """The text of vantor.exe's console window; None when vantor.exe runs no more."""
        with tempfile.TemporaryDirectory() as directory:
            out = os.path.join(directory, "screen.txt")
            ran = subprocess.run(["wine", os.path.abspath(CONSOLE_TEXT), "vantor.exe",
                                  self.windows_path(out)], env=self.env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=60)
            if ran.returncode != 0:
                return None
            with open(out, encoding="utf-8") as f:
                return f.read()

    def window(self):
        found = subprocess.run(["xdotool", "search", "--name", "vantor"], env=self.env,
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def drawn(self):
        """True once the window's first line shows anything: unlike console_text, which
        joins the console, this leaves vantor alone on it."""
        window = self.window()
        if window is None:
            return False
        pixels = subprocess.run(["import", "-window", window, "-crop", "400x16+0+0", "-depth", "8",
                                 "gray:-"], env=self.env, capture_output=True).stdout
        return any(value > 128 for value in pixels)

    def key(self, *names):
        window = self.window()
        for name in names:
            # xdotool may say the X server's focus looks wrong, and fail, with the key sent.
            subprocess.run(["xdotool", "key", "--window", window, name], env=self.env,
                           capture_output=True)
            time.sleep(0.2)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        self.xvfb.terminate()
        self.xvfb.wait(10)


class DoubleClick(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vantor-zip-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        unzip(self.folder)
        self.addCleanup(self.end_vantor)

    def end_vantor(self):
        subprocess.run(["wine", "taskkill", "/f", "/im", "vantor.exe"], env=self.desktop.env,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)

    def wait_for(self, predicate, what, timeout=60):
        deadline = time.monotonic() + timeout
        text = None
        while time.monotonic() < deadline:
            text = self.desktop.console_text()
            if predicate(text):
                return text
            time.sleep(0.5)
        self.fail("%s; the console shows:\n%s" % (what, text))

    def test_in_a_game_folder_it_edits_and_saves(self):
        for name in os.listdir(os.path.join(self.folder, "examples")):
            shutil.copy(os.path.join(self.folder, "examples", name), self.folder)
        roster = os.path.join(self.folder, "ROSTER.CHR")
        self.desktop.double_click(self.folder)
        self.wait_for(lambda t: t and "Vantor Character Editor" in t, "no title screen")
        self.desktop.key("Escape")
        self.wait_for(lambda t: t and "F1 Help" in t and "Vantor Character" not in t,
                      "the title did not close")
        self.desktop.key("v")
        self.wait_for(lambda t: t and "Name: Aldric" in t, "V did not open the sheet")
        self.desktop.key("g")
        self.wait_for(lambda t: t and "CHANGE GOLD" in t, "G did not open the gold dialog")
        self.desktop.key("4", "2", "4", "2", "Return")
        self.wait_for(lambda t: t and "Gold: 4242" in t, "the new gold is not on the sheet")
        self.desktop.key("Escape", "F2")
        self.wait_for(lambda t: t and "* ROSTER.CHR" not in t and "ROSTER.CHR" in t,
                      "F2 did not save")
        with open(roster, "rb") as f:
            self.assertEqual(struct.unpack_from("<i", f.read(), GOLD)[0], 4242)
        self.desktop.key("alt+x")
        self.wait_for(lambda t: t is None, "Alt-X did not end vantor", 30)

    def test_in_a_folder_without_a_roster_it_says_where_it_looked(self):
        self.desktop.double_click(self.folder)
        # A console another program has joined is no console made for vantor alone: its
        # text is read only once vantor has written there.
        deadline = time.monotonic() + 60
        while not self.desktop.drawn() and time.monotonic() < deadline:
            time.sleep(0.5)
        shown = self.wait_for(lambda t: t and "Press any key to close this window." in t,
                              "no message")
        self.assertIn("vantor: There is no ROSTER.CHR in %s." % self.desktop.windows_path(self.folder),
                      shown)
        self.assertIn("drag ROSTER.CHR onto vantor.exe", shown)
        self.assertIn("copy vantor.exe into the examples folder", shown)
        # The window stays until a key is pressed.
        time.sleep(2)
        self.assertIsNotNone(self.desktop.console_text())
        self.desktop.key("space")
        self.wait_for(lambda t: t is None, "a key did not close the window", 30)


if __name__ == "__main__":
    unittest.main(verbosity=2)
