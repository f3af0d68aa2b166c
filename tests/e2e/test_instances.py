"""One Vantle per executable path."""
import shutil
import subprocess
import unittest
from pathlib import Path

from harness import VANTLE, VantleTestCase, holds_for, main_windows, start, wait_for, xdotool


class SingleInstance(VantleTestCase):
    def test_second_launch_ends_at_once_and_the_first_keeps_working(self):
        first = self.start_vantle()
        palette = self.fixture("palette")
        self.assert_ends_as_second()
        self.assertIsNone(first.poll())
        self.probe()
        xdotool("keydown", "super", "keydown", "s", "keyup", "s", "keyup", "super")
        wait_for(lambda: [l for l in palette.log.lines() if l.startswith("tray")], 5, "the first to answer Windows+S")

    def test_ten_launches_at_once_leave_exactly_one(self):
        processes = [start(VANTLE) for _ in range(10)]
        self.vantles.extend(processes)
        wait_for(lambda: sum(p.poll() is None for p in processes) <= 1, 60, "all but one launch to end")
        self.assertEqual(sum(p.poll() is None for p in processes), 1)
        self.assertTrue(all(p.returncode == 0 for p in processes if p.poll() is not None))
        wait_for(lambda: main_windows() == 1, 10, "the one main window")
        self.assertTrue(holds_for(lambda: main_windows() == 1, 1.0))

    def test_copy_in_another_folder_runs_alongside(self):
        self.start_vantle()
        folder = Path(self.log_dir) / "elsewhere"
        folder.mkdir()
        copy = folder / "Vantle.exe"
        shutil.copy2(VANTLE, copy)
        other = start(copy)
        self.vantles.append(other)
        wait_for(lambda: main_windows() == 2, 20, "the copy's main window")
        self.assertIsNone(other.poll())

    def test_after_exit_of_the_first_a_new_launch_stays_up(self):
        first = self.start_vantle()
        with self.ends_within(first, 0, 2):
            self.choose_menu_item("Exit")
        again = self.start_vantle()
        self.assertTrue(holds_for(lambda: again.poll() is None, 1.0))
        self.assertEqual(main_windows(), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
