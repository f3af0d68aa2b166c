"""One Vantle per executable path."""
import shutil
import subprocess
import unittest
from pathlib import Path

from harness import (BUILD, VANTLE, WINE_ENV, WINE_EXIT_SLACK, WM_CLOSE, VantleTestCase, find_window, geometry,
                     holds_for, main_windows, post, start, tray_window, wait_for, xdotool)
from test_others import instance_name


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


class Squatter(VantleTestCase):
    """Another program of the session creates every name a Vantle of this session has in
    the session's namespace, and a mark under the instance name for every process number
    Wine can give, before Vantle starts. What tells a launch that Vantle runs is a mapping
    in the global namespace that, on Windows, only an administrator or the system can
    create outside session 0. Wine does not ask for that privilege, so here any program
    could create it too; this squatter, as a standard user's program on Windows, does not."""

    def test_a_squatter_of_the_names_and_marks_lets_no_second_run_before_or_at_once_after_it_leaves(self):
        squatter = subprocess.Popen(["wine", str(BUILD / "fixture_poke.exe"), "squat-marks", instance_name(VANTLE),
                                     "120000"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                    env=WINE_ENV)
        try:
            self.assertEqual(squatter.stdout.readline().strip(), "squatting")
            first = self.start_vantle()
            one_icon = geometry(tray_window())["WIDTH"]
            self.assert_ends_as_second()
            squatter.kill()
            squatter.wait(10)
            # At once: earlier versions let a launch run here for up to two seconds.
            self.assert_ends_as_second()
            self.assertIsNone(first.poll())
            self.assertEqual(geometry(tray_window())["WIDTH"], one_icon, "one icon in the tray")
            self.assert_ends_as_second()
        finally:
            if squatter.poll() is None:
                squatter.kill()
                squatter.wait(10)


class SignSquatter(VantleTestCase):
    def test_a_program_holding_the_signs_name_neither_stops_vantle_nor_lets_a_second_run(self):
        # Any program can create an event in the global namespace, on Windows too; then no
        # launch can hold the sign, and a copy of this file running in the session is the word.
        squatter = subprocess.Popen(["wine", str(BUILD / "fixture_poke.exe"), "squat-sign", instance_name(VANTLE),
                                     "120000"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                    env=WINE_ENV)
        try:
            self.assertEqual(squatter.stdout.readline().strip(), "squatting")
            first = self.start_vantle()
            self.assertFalse(find_window("#32770", "Vantle"), "no word box: Vantle just runs")
            self.assert_ends_as_second()
            self.assertIsNone(first.poll())
            self.assertEqual(main_windows(), 1)
            squatter.kill()
            squatter.wait(10)
            # A launch at once may make the sign before the first, which asks for it every two
            # seconds, can: then the first ends, and one Vantle remains either way.
            later = start(VANTLE)
            self.vantles.append(later)
            wait_for(lambda: sum(p.poll() is None for p in (first, later)) == 1, 20, "one of the two to end")
            self.assertTrue(holds_for(lambda: main_windows() == 1, 3.0), "one Vantle remains")
            survivor = first if first.poll() is None else later
            self.assertEqual((later if survivor is first else first).returncode, 0)
            # It holds the sign now: a launch after it ends as the second.
            self.assert_ends_as_second()
        finally:
            if squatter.poll() is None:
                squatter.kill()
                squatter.wait(10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
