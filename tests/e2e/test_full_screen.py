"""The shortcut in full screen: left to the program (a borderless window covering the
screen plays the game or the film), three presses within 2 s that take it anyway, and
the setting that takes it in full screen too, from the command line and the menu.

Under Wine, SHQueryUserNotificationState always answers QUNS_ACCEPTS_NOTIFICATIONS, so
Direct3D full screen and presentation mode cannot be shown here; the covering window is
what Windows reports as busy, and the rule reads it directly (the notification states
are the native tests' table)."""
import unittest

from harness import clicks, holds_for, wait_for, wine, xdotool
from test_left_alone import LeftAloneTestCase
from test_shortcut import KEY, VK_S, vantle_command

FULL_SCREEN_ITEM = "Leave the shortcut to full-screen programs (three quick presses still take it)"


def stored_setting():
    """The LeaveFullScreenAlone value as reg prints it (0x0 or 0x1), or None without one."""
    result = wine("reg", "query", KEY, "/v", "LeaveFullScreenAlone", check=False)
    lines = [line.split() for line in result.stdout.splitlines() if "LeaveFullScreenAlone" in line]
    return lines[0][-1] if result.returncode == 0 and lines else None


class FullScreen(LeftAloneTestCase):
    def tearDown(self):
        super().tearDown()
        wine("reg", "delete", KEY, "/v", "LeaveFullScreenAlone", "/f", check=False)

    def full_screen_probe(self):
        game = self.probe("--full-screen")
        self.assertEqual(game.log.count("covers 1"), 1, "the probe covers its monitor")
        return game

    def test_windows_s_reaches_a_program_in_full_screen_as_an_s_and_an_ordinary_window_as_before(self):
        self.start_vantle()
        palette = self.fixture("palette")
        game = self.full_screen_probe()
        self.assert_left_alone(palette, game)
        game.stop()
        self.assert_shortcut_works("s", palette, self.probe(), VK_S)

    def test_a_maximised_window_with_its_frame_keeps_the_shortcut_though_it_covers_the_screen(self):
        # Xvfb has no taskbar, so a maximised window covers the screen with its frame, as
        # on Windows with the taskbar hidden.
        self.start_vantle()
        palette = self.fixture("palette")
        editor = self.probe("--maximised")
        self.assertEqual(editor.log.count("covers 1"), 1, "the maximised probe covers its monitor")
        self.assert_shortcut_works("s", palette, editor, VK_S)

    def test_three_presses_within_two_seconds_bring_up_the_palette_on_the_third(self):
        self.start_vantle()
        palette = self.fixture("palette")
        game = self.full_screen_probe()
        self.bring_forward(game)
        before, typed = len(clicks(palette)), game.log.count(f"down {VK_S}")
        # One xdotool run, so the three come well within the time.
        press = ["keydown", "super", "keydown", "s", "keyup", "s", "keyup", "super"]
        xdotool(*press, *press, *press)
        wait_for(lambda: len(clicks(palette)) == before + 2, 5, "the third press at the palette")
        wait_for(lambda: game.log.count(f"down {VK_S}") == typed + 2, 5, "the first two presses at the game")
        self.assertTrue(holds_for(lambda: len(clicks(palette)) == before + 2 and
                                  game.log.count(f"down {VK_S}") == typed + 2, 0.5),
                        "one activation, and the third S swallowed")

    def test_take_from_the_command_line_brings_up_the_palette_on_the_first_press(self):
        self.assertEqual(vantle_command("--full-screen", "take"), 0)
        self.assertEqual(stored_setting(), "0x0")
        self.assertEqual(vantle_command("--full-screen", "sometimes"), 2)
        self.assertEqual(stored_setting(), "0x0", "a bad value changes nothing")
        self.start_vantle()
        palette = self.fixture("palette")
        self.assert_shortcut_works("s", palette, self.full_screen_probe(), VK_S)

    def test_the_menu_item_takes_the_shortcut_in_full_screen_and_gives_it_back(self):
        # The game covers the tray too, so the menu is chosen while no game runs.
        self.start_vantle()
        palette = self.fixture("palette")
        self.choose_menu_item("Shortcut", then=FULL_SCREEN_ITEM)
        wait_for(lambda: stored_setting() == "0x0", 10, "the menu to store 0")
        game = self.full_screen_probe()
        self.assert_shortcut_works("s", palette, game, VK_S)
        game.stop()
        self.choose_menu_item("Shortcut", then=FULL_SCREEN_ITEM)
        wait_for(lambda: stored_setting() == "0x1", 10, "the menu to store 1")
        game = self.full_screen_probe()
        wait_for(lambda: not self.brings_up_palette(palette, game), 5, "the shortcut left to the game again")
        self.assert_left_alone(palette, game)


if __name__ == "__main__":
    unittest.main(verbosity=2)
