"""The shortcut in full screen: left alone (a borderless window covering the screen plays
the game or the film), swallowed when Windows owns it (Windows would act on it over the
game) and handed to the game otherwise, three presses within 2 s that take it anyway, and
the setting that takes it in full screen too, from the command line and the menu.

Under Wine, SHQueryUserNotificationState always answers QUNS_ACCEPTS_NOTIFICATIONS, so
Direct3D full screen and presentation mode cannot be shown here; the covering window is
what Windows reports as busy, and the rule reads it directly (the notification states
are the native tests' table)."""
import unittest

from harness import VK_LWIN, VK_MASK, clicks, holds_for, wait_for, wine, xdotool
from test_chord import key_events
from test_left_alone import LeftAloneTestCase
from test_shortcut import KEY, VK_S, store, vantle_command

VK_K = 0x4B

FULL_SCREEN_ITEM = "In full screen: leave it to the program"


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

    def press_windows_s(self, palette, game):
        """What Windows+S with game in front did: "palette", "typed" (an S reached the
        game) or "swallowed" (neither, and the Windows key's release, made before the S's,
        reached the game masked, so Start does not open)."""
        self.bring_forward(game)
        clicked, seen = len(clicks(palette)), len(key_events(game))
        xdotool("keydown", "super", "keydown", "s", "keyup", "super", "keyup", "s")
        new = lambda: key_events(game)[seen:]
        wait_for(lambda: len(clicks(palette)) > clicked or f"up {VK_S}" in new(), 5,
                 f"Windows+S to land somewhere; the game saw {new()}")
        if f"down {VK_S}" in new():
            return "typed"
        if not holds_for(lambda: len(clicks(palette)) == clicked, 1.0):
            return "palette"
        events = new()
        release = events.index(f"up {VK_LWIN}")
        self.assertEqual(events[release - 2:release], [f"down {VK_MASK}", f"up {VK_MASK}"], events)
        return "swallowed"

    def test_windows_s_in_full_screen_hands_no_s_on_masks_windows_and_brings_up_nothing(self):
        # Windows owns Windows+S: handed on, it would open Search over the game.
        self.start_vantle()
        palette = self.fixture("palette")
        game = self.full_screen_probe()
        self.assertEqual(self.press_windows_s(palette, game), "swallowed")
        game.stop()
        self.assert_shortcut_works("s", palette, self.probe(), VK_S)

    def test_a_shortcut_windows_does_not_own_is_handed_to_the_program_in_full_screen(self):
        store("Ctrl+Alt+K")
        self.start_vantle()
        palette = self.fixture("palette")
        game = self.full_screen_probe()
        self.bring_forward(game)
        typed = game.log.count(f"down {VK_K}")
        xdotool("keydown", "ctrl", "keydown", "alt", "keydown", "k", "keyup", "k", "keyup", "alt", "keyup", "ctrl")
        wait_for(lambda: game.log.count(f"down {VK_K}") == typed + 1, 5, "the K of Ctrl+Alt+K at the game")
        self.assertTrue(holds_for(lambda: clicks(palette) == [], 0.5), "the palette came up")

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
        before = len(clicks(palette))
        # One xdotool run, so the three come well within the time.
        press = ["keydown", "super", "keydown", "s", "keyup", "s", "keyup", "super"]
        xdotool(*press, *press, *press)
        wait_for(lambda: len(clicks(palette)) == before + 2, 5, "the third press at the palette")
        self.assertTrue(holds_for(lambda: len(clicks(palette)) == before + 2, 0.5), "one activation")
        self.assertNotIn(f"down {VK_S}", game.log.lines(), "no S of the three reached the game")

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
        wait_for(lambda: self.press_windows_s(palette, game) == "swallowed", 10, "the shortcut left alone again")


if __name__ == "__main__":
    unittest.main(verbosity=2)
