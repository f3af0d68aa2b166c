"""Starting at logon, from the menu and the command line, and being in the tray when the
desktop comes up: an icon the shell refuses at first, a close request to every window,
and a library planted beside the program.

Under Wine, file security is made up from the Unix permissions and lets no folder pass
the check for a safe place to start an elevated program from, so the release build
refuses to register the task here; VantleTrustingAnyFolder.exe, a test build that skips
that check only, registers it. Wine's Task Scheduler stores the task without its trigger,
principal and command, so the task it reports back never names this program."""
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import (BUILD, PREFIX, VANTLE, WM_CLOSE, VantleTestCase, count_windows, find_window, foreground_window,
                     holds_for, logon_tasks, poke, post, remove_logon_tasks, run, tray_window, wait_for, wine,
                     wine_path)

TRUSTING = BUILD / "VantleTrustingAnyFolder.exe"
# Wine's loader lingers about two seconds after a Windows process has ended.
COMMAND_TIMEOUT = 30


def vantle_command(exe, *args):
    return wine(exe, *args, "--quiet", check=False, timeout=COMMAND_TIMEOUT).returncode


def remove_task():
    remove_logon_tasks()


class CommandLine(VantleTestCase):
    def tearDown(self):
        super().tearDown()
        remove_task()

    def test_start_at_logon_on_and_off_with_their_exit_codes(self):
        self.assertEqual(vantle_command(TRUSTING, "--start-at-logon", "on"), 0)
        self.assertEqual(len(logon_tasks()), 1, "this user's task is registered in Vantle's folder")
        # Wine's stored task names no program, so "off" sees another program's task and
        # leaves it, as it must.
        self.assertEqual(vantle_command(TRUSTING, "--start-at-logon", "off"), 0)
        self.assertTrue(bool(logon_tasks()))
        # Wine's scheduler cannot list a folder's tasks, so the uninstaller's form is refused.
        self.assertEqual(vantle_command(TRUSTING, "--start-at-logon", "off", "--all-users"), 1)
        self.assertTrue(bool(logon_tasks()))
        remove_task()
        self.assertEqual(vantle_command(TRUSTING, "--start-at-logon", "off"), 0, "nothing to remove")

    def test_starting_from_the_logon_task_starts_nothing_from_a_task_that_names_no_program(self):
        # Wine's stored task names no program, so it is not this file's and nothing starts.
        # That a task naming this file does start is decided by StartsThisExecutable, which
        # the Windows-layer tests check on a task's XML; Wine cannot run one here.
        self.assertEqual(vantle_command(TRUSTING, "--start-at-logon", "on"), 0)
        self.assertEqual(vantle_command(TRUSTING, "--start-from-logon-task"), 1, "nothing started")
        self.assertTrue(holds_for(lambda: not find_window("TMainForm", "Vantle"), 1.0))
        self.assertEqual(vantle_command(TRUSTING, "--start-from-logon-task", "--user", "S-1-5-18"), 2)
        # Wine's scheduler cannot list a folder's tasks, so the installer's form for every
        # user is refused, and starts nothing.
        self.assertEqual(vantle_command(TRUSTING, "--start-from-logon-task", "--all-users"), 1)
        self.assertFalse(find_window("TMainForm", "Vantle"))

    def test_the_release_build_refuses_an_unsafe_place(self):
        self.assertEqual(vantle_command(VANTLE, "--start-at-logon", "on"), 1)
        self.assertFalse(bool(logon_tasks()))

    def test_bad_arguments_and_help(self):
        for args, code in ((["--frobnicate"], 2), (["--start-at-logon"], 2), (["--start-at-logon", "maybe"], 2),
                           (["--exit", "--help"], 2), (["--start-at-logon", "on", "--all-users"], 2),
                           (["--help"], 0)):
            with self.subTest(args=args):
                self.assertEqual(vantle_command(VANTLE, *args), code)
        self.assertFalse(bool(logon_tasks()))

    def test_commands_work_while_vantle_runs_and_exit_ends_it(self):
        process = self.start_vantle(TRUSTING)
        self.assertEqual(vantle_command(TRUSTING, "--start-at-logon", "on"), 0, "not stopped by the running copy")
        self.assertTrue(bool(logon_tasks()))
        self.assertIsNone(process.poll())
        with self.ends_within(process, 0, 10):
            self.assertEqual(vantle_command(TRUSTING, "--exit"), 0)
        self.assertEqual(vantle_command(TRUSTING, "--exit"), 0, "none running is no failure")

    def test_exit_leaves_a_vantle_of_another_executable(self):
        process = self.start_vantle(VANTLE)
        self.assertEqual(vantle_command(TRUSTING, "--exit"), 0)
        self.assertTrue(holds_for(lambda: process.poll() is None and find_window("TMainForm", "Vantle"), 1.0))


class MenuItem(VantleTestCase):
    def tearDown(self):
        super().tearDown()
        remove_task()

    def test_start_at_logon_from_the_menu_registers_the_task(self):
        process = self.start_vantle(TRUSTING)
        self.choose_menu_item("Start at logon")
        wait_for(logon_tasks, 10, "the task file")
        # The check mark follows what the scheduler reports; Wine's task names no
        # program, so it stays clear and choosing again registers the task again.
        self.choose_menu_item("Start at logon")
        self.assertTrue(holds_for(lambda: bool(logon_tasks()) and process.poll() is None, 1.0))

    def test_the_release_build_says_why_it_refuses(self):
        # Under Wine every folder is refused. Once the box is closed, choosing the item
        # again says why again.
        self.start_vantle(VANTLE)
        for attempt in ("first", "again"):
            with self.subTest(attempt=attempt):
                self.choose_menu_item("Start at logon")
                box = wait_for(lambda: find_window("#32770", "Vantle"), 10, f"the message that says why ({attempt})")
                self.assertFalse(bool(logon_tasks()))
                post(box, WM_CLOSE)
                wait_for(lambda: not find_window("#32770", "Vantle"), 10, "the message to close")


    def test_choosing_it_while_its_box_is_up_brings_that_box_to_the_front(self):
        # The item stays enabled while the box that says why is up: choosing it again, with
        # another window in front, brings that same box forward, and no second one comes.
        self.start_vantle(VANTLE)
        self.choose_menu_item("Start at logon")
        box = wait_for(lambda: find_window("#32770", "Vantle"), 10, "the message that says why")
        probe = self.probe()
        self.assertNotEqual(foreground_window(), box, f"{probe.title} in front of the box")
        self.choose_menu_item("Start at logon")
        wait_for(lambda: foreground_window() == box, 10, "the box to come to the front")
        self.assertTrue(holds_for(lambda: count_windows("#32770", "Vantle") == 1, 1.0), "one box, not two")
        post(box, WM_CLOSE)
        wait_for(lambda: not find_window("#32770", "Vantle"), 10, "the message to close")


class InTheTray(VantleTestCase):
    def test_an_icon_the_shell_refuses_at_first_appears_once_it_takes_it(self):
        refuser = self.fixture("tray_refuser")
        process = self.start_vantle(wait_icon=False)
        wait_for(lambda: refuser.log.count("refused") >= 2, 20, "the icon refused twice")
        self.assertFalse(tray_window(), "no icon while the shell refuses it")
        post(refuser.window, WM_CLOSE)
        wait_for(tray_window, 5, "the icon, with no TaskbarCreated")
        self.main_window = wait_for(lambda: find_window("TMainForm", "Vantle"), 10, "Vantle's main window")
        self.assertIsNone(process.poll())

    def test_a_close_request_to_every_window_ends_it_with_0_and_no_icon_left(self):
        process = self.start_vantle()
        with self.ends_within(process, 0, 2):
            self.assertGreaterEqual(int(poke("close-all", self.main_window).stdout.strip()), 2,
                                    "the main window and the tray icon's window")
        wait_for(lambda: not tray_window(), 5, "the icon to go")


class PlantedLibrary(VantleTestCase):
    """Wine uses a library beside the program only when the prefix prefers native copies
    for it; its display driver, which user32 loads by bare name after start-up, shows
    whether the program's own folder is searched."""

    def test_a_library_planted_beside_the_program_never_runs(self):
        folder = Path(tempfile.mkdtemp(prefix="plant-", dir=PREFIX / "drive_c"))
        shutil.copy(VANTLE, folder / "Vantle.exe")
        shutil.copy(BUILD / "fixture_planted.dll", folder / "winex11.drv")
        key = r"HKCU\Software\Wine\AppDefaults\Vantle.exe\DllOverrides"
        wine("reg", "add", key, "/v", "winex11.drv", "/d", "native,builtin", "/f")
        try:
            process = self.start_vantle(folder / "Vantle.exe")
            self.assertTrue(holds_for(lambda: process.poll() is None, 1.0))
            self.assertFalse((folder / "planted-ran").exists(), "the planted library ran")
        finally:
            wine("reg", "delete", r"HKCU\Software\Wine\AppDefaults\Vantle.exe", "/f", check=False)


if __name__ == "__main__":
    unittest.main(verbosity=2)
