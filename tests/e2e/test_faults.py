"""Faults the program must survive: a hung or vanishing palette, a storm of random keys,
a long run of chords, and the shell restarting or the session ending while an
activation is pending. Every wait is bounded."""
import os
import random
import sys
import time
import unittest

from harness import (CHORD, HANDLER_LOG, PAIR, VK_LWIN, VK_S, WM_ENDSESSION, WM_PALETTE_REQUEST,
                     WM_QUERYENDSESSION, VantleTestCase, clicks, find_window, handler_calls, holds_for, poke,
                     post_all, register_url_handler, run, send, settled, tray_window, wait_for, xdotool)

STORM_KEYS = ["super", "Super_R", "s", "Shift_L", "Control_L", "Alt_L"] + list("abcdefghijklmnopqrtuvwxyz")


class PaletteFaults(VantleTestCase):
    def setUp(self):
        super().setUp()
        self.process = self.start_vantle()

    def test_hung_palette_leaves_the_program_and_typing_responsive(self):
        palette = self.fixture("palette", "--hang")
        probe = self.probe()
        xdotool(*CHORD)
        self.bring_forward(probe)  # the hung palette may have been given the foreground
        for letter in "abcde":
            down = f"down {ord(letter.upper())}"
            start = time.monotonic()
            xdotool("key", letter)
            wait_for(lambda: down in probe.log.lines(), 5, f"{letter} at the probe", interval=0.01)
            self.assertLess(time.monotonic() - start, 0.5, f"{letter} reached the probe late")
        self.assertIsNotNone(send(self.main_window, 0), "the main window answers at once")
        self.assertEqual(clicks(palette), [], "the hung palette took no message")

    def test_palette_gone_in_the_middle_of_the_chord_is_not_clicked_and_the_next_chord_starts_it(self):
        register_url_handler("x-cmdpal")
        HANDLER_LOG.unlink(missing_ok=True)
        palette = self.fixture("palette", "--vanish-on-windows-key")
        probe = self.probe()
        xdotool("keydown", "super")
        wait_for(lambda: "gone" in palette.log.lines(), 5, "the palette to vanish while Windows is held")
        wait_for(lambda: poke("exists", palette.window, check=False).returncode != 0, 10, "its window to go")
        xdotool("keydown", "s", "keyup", "s", "keyup", "super")
        wait_for(lambda: len(handler_calls()) == 1, 15, "the launch request in place of the click")
        self.assertEqual(clicks(palette), [])
        self.assertIsNone(self.process.poll())
        self.bring_forward(probe)
        xdotool(*CHORD)
        wait_for(lambda: len(handler_calls()) == 2, 15, "the launch request of the next chord")
        self.assertIsNone(self.process.poll())


class InputFaults(VantleTestCase):
    def setUp(self):
        super().setUp()
        self.process = self.start_vantle()
        self.palette = self.fixture("palette")

    def test_key_storm_leaves_no_key_stuck_and_no_chord_pending(self):
        probe = self.probe()
        seed = int(os.environ.get("VANTLE_STORM_SEED", time.time_ns() % 2**32))
        print(f"key storm seed {seed} (VANTLE_STORM_SEED repeats it)", file=sys.stderr)
        rng = random.Random(seed)
        storm = [part for _ in range(10000) for part in (rng.choice(("keydown", "keyup")), rng.choice(STORM_KEYS))]
        run("xdotool", *storm, timeout=600)
        xdotool(*[part for key in STORM_KEYS for part in ("keyup", key)])
        settled(lambda: (len(probe.log.lines()), len(self.palette.log.lines())))

        self.bring_forward(probe)
        before = probe.log.count(f"up {VK_LWIN}")
        xdotool("key", "super")
        wait_for(lambda: probe.log.count(f"up {VK_LWIN}") > before, 5, "a lone Windows key at the probe")
        before = probe.log.count(f"down {VK_S}")
        xdotool("key", "s")
        wait_for(lambda: probe.log.count(f"down {VK_S}") > before, 5, "a lone S at the probe")
        before = len(clicks(self.palette))
        xdotool(*CHORD)
        wait_for(lambda: len(clicks(self.palette)) == before + 2, 5, "one activation")
        self.assertTrue(holds_for(lambda: len(clicks(self.palette)) == before + 2, 1.0), "exactly one activation")
        self.assertEqual(clicks(self.palette)[before:], PAIR)

    def test_a_thousand_chords_each_click_once_and_every_key_between_them_arrives(self):
        # Each activation brings the palette in front, so it is where the keys typed
        # between the chords go: it stands in for the application the user types into.
        palette, chords, between = self.palette, 1000, "down 75"  # K
        self.bring_forward(palette, "Command Palette")
        run("xdotool", *[part for _ in range(chords) for part in (*CHORD, "key", "k", "sleep", "0.02")], timeout=600)
        received = settled(lambda: clicks(palette))
        self.assertIsNone(self.process.poll())
        pairs = len(received) // 2
        print(f"{pairs} activations for {chords} chords", file=sys.stderr)
        self.assertEqual(received, PAIR * pairs, "every activation posts one whole click pair")
        self.assertTrue(0 < pairs <= chords)
        self.assertEqual(settled(lambda: palette.log.count(between)), chords, "every K typed between the chords")


class PendingActivation(VantleTestCase):
    """The request arms the deferral timer; the messages posted with it are handled
    before the timer can fire."""

    def setUp(self):
        super().setUp()
        self.process = self.start_vantle()
        self.palette = self.fixture("palette")

    def test_shell_restart_brings_the_icon_back_and_the_activation_still_happens(self):
        tray_icon_window = find_window("TarnTrayIconWindow", "-")
        poke("tray-delete", tray_icon_window, 1)
        wait_for(lambda: not tray_window(), 5, "the icon to be lost")
        self.assertTrue(post_all((self.main_window, WM_PALETTE_REQUEST, 0, 0),
                                 (tray_icon_window, "TaskbarCreated", 0, 0)))
        wait_for(tray_window, 5, "the icon to come back")
        wait_for(lambda: clicks(self.palette) == PAIR, 5, "the pending activation")
        self.assertTrue(holds_for(lambda: self.process.poll() is None and tray_window(), 1.0))

    def test_end_of_session_ends_with_0_before_the_activation(self):
        with self.ends_within(self.process, 0, 2):
            self.assertTrue(post_all((self.main_window, WM_PALETTE_REQUEST, 0, 0),
                                     (self.main_window, WM_QUERYENDSESSION, 0, 0),
                                     (self.main_window, WM_ENDSESSION, 1, 0)))
        self.assertEqual(clicks(self.palette), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
