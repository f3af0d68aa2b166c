"""What other programs of the session do cannot freeze, fool or stop Vantle: a palette
window that stops taking messages, another spelling of the program's path, and the
program's named objects made first by someone else."""
import subprocess
import unittest

from harness import (BUILD, CHORD, PAIR, VANTLE, WINE_ENV, WINE_EXIT_SLACK, WM_CLOSE, VantleTestCase, clicks,
                     find_window, foreground_title, holds_for, poke, post, start, tray_window, wait_for, wine,
                     wine_path, xdotool)


def instance_name(executable):
    """The single-instance name of the program at executable, derived as the program
    derives it from its canonical path."""
    name = wine_path(executable.resolve()).replace(".", "_").replace("\\", "_").replace(":", "")
    return name[len(name) - 101:len(name) - 1] if len(name) > 100 else name


class HungPalette(VantleTestCase):
    def chord_swallowed(self, probe):
        """Windows+S, then a marker key: once the marker is at the probe, the hook has
        handled the chord and asked the main window."""
        before = probe.log.count("down 77")
        xdotool(*CHORD, "key", "m")
        wait_for(lambda: probe.log.count("down 77") > before, 5, "the marker key at the probe")
        self.assertNotIn("down 83", probe.log.lines(), "the chord typed an S")

    def test_a_close_request_after_a_chord_for_a_hung_palette_ends_vantle_at_once(self):
        process = self.start_vantle()
        palette = self.fixture("palette", "--hang")
        probe = self.probe()
        self.chord_swallowed(probe)
        # The activation has run by now: give the main thread time to get stuck if it would.
        self.assertTrue(holds_for(lambda: process.poll() is None, 0.5))
        # A posted message, not a sent one: a thread stuck in a call into the hung window
        # still answers sent messages.
        with self.ends_within(process, 0, 3):
            self.assertTrue(post(self.main_window, WM_CLOSE))
        self.assertEqual(clicks(palette), [])

    def test_a_palette_that_answers_again_gets_its_click_and_the_next_chord_activates_it(self):
        self.start_vantle()
        palette = self.fixture("palette", "--hang-for", "5000")
        probe = self.probe()
        self.chord_swallowed(probe)
        self.assertEqual(palette.log.lines().count("answering"), 0, "the chord came while the palette hung")
        wait_for(lambda: "answering" in palette.log.lines(), 15, "the palette to answer again")
        wait_for(lambda: clicks(palette) == PAIR, 5, "the click pair posted while it hung")
        self.bring_forward(probe)
        xdotool(*CHORD)
        wait_for(lambda: clicks(palette) == PAIR * 2, 5, "the next chord's click pair")
        wait_for(lambda: foreground_title() == "Command Palette", 5, "the palette in front")


class Spelling(VantleTestCase):
    def test_the_same_file_started_through_another_spelling_of_its_path_is_the_same_instance(self):
        first = self.start_vantle(wine_path(VANTLE).upper())
        self.assert_ends_as_second()
        self.assertIsNone(first.poll())


class SquatterTestCase(VantleTestCase):
    def squat(self, *command):
        """Another program takes names first, with default security, and holds them."""
        self.squatter = subprocess.Popen(["wine", str(BUILD / "fixture_poke.exe"), *command],
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=WINE_ENV)
        self.assertEqual(self.squatter.stdout.readline().strip(), "squatting")

    def tearDown(self):
        self.squatter.kill()
        self.squatter.wait(10)
        super().tearDown()


class Squatter(SquatterTestCase):
    def setUp(self):
        super().setUp()
        self.squat("squat", instance_name(VANTLE), "120000")

    def test_once_the_squatter_lets_go_a_launch_at_once_still_ends_as_the_second(self):
        first = self.start_vantle()
        self.squatter.kill()
        self.squatter.wait(10)
        # The semaphore's name is gone with the squatter's handles; what tells a launch that
        # Vantle runs is not a name the squatter could hold or let go.
        self.assertNotEqual(poke("semaphore-exists", instance_name(VANTLE), check=False).returncode, 0)
        self.assert_ends_as_second()
        self.assertIsNone(first.poll())
        wait_for(tray_window, 5, "one icon")

    def test_a_one_job_form_still_up_is_no_running_vantle(self):
        # A shortcut it cannot read keeps its word on screen until it is closed.
        one_job = start(VANTLE, "--shortcut", "Nonsense")
        try:
            box = wait_for(lambda: find_window("#32770", "Vantle"), 20, "the one-job form's message")
            self.start_vantle()  # waits for its icon: it runs
            post(box, WM_CLOSE)
            self.assertEqual(one_job.wait(10 + WINE_EXIT_SLACK), 2)
        finally:
            if one_job.poll() is None:
                one_job.kill()
        self.assert_ends_as_second()

    def test_names_taken_first_by_another_program_neither_stop_vantle_nor_let_a_second_run(self):
        first = self.start_vantle()  # waits for its icon
        palette = self.fixture("palette")
        self.probe()
        xdotool(*CHORD)
        wait_for(lambda: clicks(palette) == PAIR, 5, "Windows+S at the palette")
        self.assert_ends_as_second()
        self.assertIsNone(first.poll())


class ExitEventSquatter(SquatterTestCase):
    def test_exit_ends_a_vantle_whose_exit_event_another_program_took_first(self):
        self.squat("squat-exit-events", "120000")  # every name Vantle's event could have
        process = self.start_vantle()
        with self.ends_within(process, 0, 15):
            result = wine(VANTLE, "--exit", "--quiet", check=False, timeout=60)
        self.assertEqual(result.returncode, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
