"""Faults the program must survive: a hung or vanishing palette, a hung desktop shell, a
keyboard hook removed behind the program's back, a storm of random keys, a long run of
chords, and the shell restarting or the session ending while an activation is pending.
Every wait is bounded."""
import os
import random
import sys
import time
import unittest

from harness import (CHORD, HANDLER_LOG, PAIR, VK_LWIN, VK_S, WM_CLOSE, WM_ENDSESSION, WM_PALETTE_REQUEST,
                     WM_QUERYENDSESSION, VantleTestCase, clicks, find_window, handler_calls, holds_for, poke, post,
                     post_all, register_url_handler, run, send, settled, stopped_processes, stopped_shell,
                     tray_window, wait_for, wine, xdotool)

# Chords this far apart are never taken together: the program handles a request in far less.
SPACED_APART_MS = 30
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


class ShellFaults(VantleTestCase):
    def test_a_hung_shell_delays_no_key_and_the_launch_completes_once_it_answers(self):
        register_url_handler("x-cmdpal")
        HANDLER_LOG.unlink(missing_ok=True)
        probe = self.fixture("probe", "--hook")  # before Vantle, so its hook comes after Vantle's
        self.start_vantle()
        self.bring_forward(probe, "Vantle Probe")
        with stopped_shell():
            xdotool(*CHORD)  # no palette runs: the launch waits on the stopped shell
            for letter in "abcdef":
                vk = ord(letter.upper())
                began = time.monotonic()
                xdotool("key", letter)
                wait_for(lambda: {f"hook down {vk}", f"down {vk}"} <= set(probe.log.lines()), 5,
                         f"{letter} at the probe's hook and window", interval=0.01)
                self.assertLess(time.monotonic() - began, 0.3, f"{letter} reached the probe late")
            xdotool(*CHORD)
            xdotool("key", "m")
            wait_for(lambda: "down 77" in probe.log.lines(), 5, "the marker key at the probe")
            self.assertNotIn(f"down {VK_S}", probe.log.lines(), "the second chord typed an S")
            self.assertNotIn(f"hook down {VK_S}", probe.log.lines(), "the second chord passed its S on")
            self.assertEqual(handler_calls(), [], "the launch waits for the shell")
        wait_for(handler_calls, 30, "the launch once the shell answers")
        calls = settled(handler_calls, quiet=2.0)
        # The second chord's request joins the launch under way when it reaches the opening
        # thread in time, and makes a launch of its own when it comes after that one ended.
        self.assertIn(len(calls), (1, 2), calls)
        self.assertEqual(calls[0], ["x-cmdpal://", "explorer.exe"])

    def test_a_stopped_tray_holds_up_neither_the_program_nor_its_end_and_the_latest_balloon_comes_after(self):
        wine("reg", "delete", r"HKCR\x-cmdpal", "/f", check=False)  # each chord says so in a balloon
        # The stand-in for the shell's notification area takes every icon call and records it;
        # stopped, it hangs each of them, as a stopped shell does.
        tray = self.fixture("tray_refuser", "--record")
        process = self.start_vantle(wait_icon=False)
        wait_for(lambda: [l for l in tray.log.lines() if l.startswith("nim 0 ")], 20, "the icon added")
        self.main_window = wait_for(lambda: find_window("TMainForm", "Vantle"), 10, "Vantle's main window")
        probe = self.probe()
        with stopped_processes(tray.process.pid):
            for _ in range(4):
                xdotool(*CHORD)  # the first balloon's call hangs in the stopped tray
            self.assertIsNotNone(send(self.main_window, 0), "the main window answers")
        wait_for(lambda: len(self.balloons(tray)) >= 2, 10, "the balloons once the tray answers")
        self.assertTrue(holds_for(lambda: len(self.balloons(tray)) == 2, 1.5),
                        "the hung balloon and the latest one, not one per chord")

        self.bring_forward(probe)
        with stopped_processes(tray.process.pid):
            xdotool(*CHORD)
            with self.ends_within(process, 0, 5):
                self.assertTrue(post(self.main_window, WM_CLOSE))

    @staticmethod
    def balloons(tray):
        return [line for line in tray.log.lines() if line.startswith("balloon ")]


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

    def test_a_hook_removed_behind_its_back_is_installed_again_after_a_few_keys(self):
        probe = self.probe()
        removed = int(poke("unhook-all").stdout.strip())
        self.assertGreaterEqual(removed, 1, "Vantle's hook was there to remove")
        xdotool(*CHORD)  # unhooked: the S goes through to the probe
        wait_for(lambda: f"down {VK_S}" in probe.log.lines(), 5, "the S at the probe while the hook is gone")
        xdotool("key", "a")  # the third key-down the hook missed
        wait_for(lambda: "down 65" in probe.log.lines(), 5, "the A at the probe")
        self.bring_forward(probe)
        xdotool(*CHORD)
        wait_for(lambda: clicks(self.palette) == PAIR, 5, "the chord working again")

    def test_a_thousand_chords_each_click_once_and_every_key_between_them_arrives(self):
        # Each activation brings the palette in front, so it is where the keys typed
        # between the chords go: it stands in for the application the user types into.
        # Its log is timed, so the K typed after each chord tells when that chord came.
        self.palette.stop()
        palette = self.palette = self.fixture("palette", "--timed")
        chords, between = 1000, "down 75"  # K
        self.bring_forward(palette, "Command Palette")
        run("xdotool", *[part for _ in range(chords) for part in (*CHORD, "key", "k", "sleep", "0.02")], timeout=600)
        received = settled(lambda: clicks(palette))
        self.assertIsNone(self.process.poll())
        pairs = len(received) // 2
        self.assertEqual(received, PAIR * pairs, "every activation posts one whole click pair")
        self.assertEqual(settled(lambda: palette.log.count(between)), chords, "every K typed between the chords")
        # Requests that reach the program together make one activation; every chord that
        # came well apart from the one before makes its own. xdotool spaces them by about
        # 90 ms, but a loaded machine can deliver a backlog of them at once.
        times = [ms for text, ms in palette.log.timed_lines() if text == between]
        apart = 1 + sum(1 for earlier, later in zip(times, times[1:]) if later - earlier >= SPACED_APART_MS)
        print(f"{pairs} activations for {chords} chords, {apart} of them at least {SPACED_APART_MS} ms apart",
              file=sys.stderr)
        self.assertLessEqual(pairs, chords, "more activations than chords")
        self.assertGreaterEqual(pairs, apart - apart // 100, "chords that came apart made one activation each")
        self.assertGreaterEqual(apart, chords // 2, "most chords came apart, or the test showed nothing")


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
            # Vantle stopped while they are posted, so the three wait in its queue together:
            # otherwise it may take the request, and carry it out, before the others arrive.
            with stopped_processes(self.process.pid):
                self.assertTrue(post_all((self.main_window, WM_PALETTE_REQUEST, 0, 0),
                                         (self.main_window, WM_QUERYENDSESSION, 0, 0),
                                         (self.main_window, WM_ENDSESSION, 1, 0)))
        self.assertEqual(clicks(self.palette), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
