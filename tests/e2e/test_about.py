"""About Vantle: the box its menu item opens by its access key, what it says of the build,
the shortcut and the last presses, and that the program still ends at once while it is open."""
import re
import unittest
from pathlib import Path

from harness import (CHORD, TRAY_CALLBACK, WM_CLOSE, VantleTestCase, find_window, foreground_title, poke, post, start,
                     visible_windows, wait_for, wine, xdotool)
from test_shell import WM_CONTEXTMENU, version_4_report
from test_shortcut import KEY, vantle_command

VERSION = re.search(r"project\(Vantle VERSION (\S+)", (Path(__file__).resolve().parents[2] / "CMakeLists.txt")
                    .read_text()).group(1)


class AboutBox(VantleTestCase):
    def tearDown(self):
        if getattr(self, "notepad", None) and self.notepad.poll() is None:
            self.notepad.kill()
            self.notepad.wait(10)
        super().tearDown()
        wine("reg", "delete", KEY, "/v", "IgnoredPrograms", "/f", check=False)

    def open_menu(self):
        """Opens the tray menu where the keyboard would (a window in front may cover the
        tray) and gives it the X focus, so that its access keys choose."""
        before = set(self.windows())
        post(find_window("TarnTrayIconWindow", "-"), TRAY_CALLBACK, *version_4_report(WM_CONTEXTMENU, 200, 300))
        menu = wait_for(lambda: [w for w in self.windows() if w not in before], 10, "the tray menu")[0]
        xdotool("windowfocus", "--sync", menu)

    def windows(self):
        return visible_windows("--class", f"^{self.vantle_exe}$")

    def open_about(self):
        """Chooses About in the tray menu by its access key; the box and its text."""
        self.open_menu()
        xdotool("key", "a")  # &About Vantle
        box = wait_for(lambda: find_window("#32770", "Vantle"), 10, "the About box")
        text = wait_for(lambda: poke("box-text", box, check=False).stdout, 10, "the About box's text")
        return box, text

    def close(self, box):
        post(box, WM_CLOSE)
        wait_for(lambda: not find_window("#32770", "Vantle"), 10, "the About box to close")

    def test_the_access_key_opens_the_box_that_names_the_version_and_the_shortcut(self):
        process = self.start_vantle()
        box, text = self.open_about()
        self.assertIn(f"Vantle {VERSION}.0 (commit ", text)
        self.assertIn("64-bit)", text)
        self.assertIn("\nShortcut: Windows+S (default)\n", text)
        self.assertIn("\nPaused: no\n", text)
        self.assertIn("\nKeyboard hook: installed, put back 0 times by the watchdog", text)
        self.assertIn("\nNo press since the start.", text)
        self.close(box)
        self.assertIsNone(process.poll(), "closing the box keeps the program running")

    def test_a_press_in_front_of_an_ignored_program_names_that_program(self):
        self.assertEqual(vantle_command("--ignored-programs", "notepad.exe"), 0)
        self.start_vantle()
        self.notepad = start("notepad")
        window = wait_for(lambda: visible_windows("--name", "Notepad$"), 20, "Notepad's window")[0]
        xdotool("windowfocus", "--sync", window)
        xdotool("mousemove", "--window", window, 50, 50, "click", 1)
        wait_for(lambda: (foreground_title() or "").endswith("Notepad"), 10, "Notepad in front")
        xdotool(*CHORD)
        box, text = self.open_about()
        self.assertRegex(text, r"\n  \d+ s ago: left to notepad\.exe, on the ignored list")
        self.close(box)

    def test_exit_from_the_menu_while_the_box_is_open_ends_vantle_at_once(self):
        process = self.start_vantle()
        self.open_about()
        self.open_menu()  # a second menu, beside the box
        # The bound is a second above Exit's without the box: Wine ends a message box's
        # loop for the quit message a moment later than a menu's.
        with self.ends_within(process, 0, 3):
            xdotool("key", "x")  # E&xit

    def test_exit_from_the_command_line_while_the_box_is_open_ends_vantle_at_once(self):
        process = self.start_vantle()
        self.open_about()
        with self.ends_within(process, 0, 3):
            self.assertEqual(vantle_command("--exit"), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
