"""Windows+S against a stand-in of the Command Palette as it is built today (palette.cpp,
--today): it drops the click pair on its main window, hides by moving its window out of
sight (Wine cannot cloak), summons itself when its show event is set, and takes an
x-cmdpal: address handed on by a second start. Its other windows, the dock and the
settings window, live in the same process."""
import unittest

from harness import (CHORD, TODAYS_PALETTE, TRAY_CALLBACK, VK_S, WM_CLOSE, VantleTestCase, find_window, focus,
                     foreground_title, holds_for, post, register_url_handler, start, visible_windows, wait_for,
                     wine_path, xdotool)

# Under Xvfb the stand-in's hiding takes 2.0 s of its own: Wine's X11 driver unmaps a
# window moved off every screen and waits for a window manager, which Xvfb lacks.
HIDING = 5

NIN_SELECT = 0x0400  # a click on Vantle's icon, as the shell reports it in its version 4


class TodaysPalette(VantleTestCase):
    def setUp(self):
        super().setUp()
        # A notification area that records each call, so every balloon is seen.
        self.tray = self.fixture("tray_refuser", "--record")
        self.start_vantle(wait_icon=False)
        wait_for(lambda: [l for l in self.tray.log.lines() if l.startswith("nim 0 ")], 20, "the icon added")
        self.main_window = wait_for(lambda: find_window("TMainForm", "Vantle"), 10, "Vantle's main window")

    def palette(self, *args):
        """Today's stand-in, hidden; x-cmdpal: starts a copy of it that hands the address on."""
        palette = self.fixture("palette", "--today", *args, path=TODAYS_PALETTE)
        register_url_handler("x-cmdpal", f'"{wine_path(TODAYS_PALETTE)}" "{wine_path(palette.log.path)}" '
                                         f'--today "%1"')
        return palette

    def balloons(self):
        return [line for line in self.tray.log.lines() if line.startswith("balloon ")]

    @staticmethod
    def shown(palette):
        return [line for line in palette.log.lines() if line.startswith("shown")]

    def assert_brought_up_by_its_event(self, palette, title, probe, times=1):
        wait_for(lambda: len(self.shown(palette)) == times, 1, "the palette shown")
        wait_for(lambda: foreground_title() == title, 1, "the palette in front")
        self.assertEqual(self.shown(palette)[-1], "shown by event")
        self.assertTrue(holds_for(lambda: palette.log.count("show event") == times, 0.5), "one summons a chord")
        lines = palette.log.lines()
        self.assertNotIn("active hidden", lines, "activated while out of sight")
        self.assertEqual([l for l in lines if l.startswith(("tray", "ignored tray"))], [], "a click pair was sent")
        self.assertEqual([l for l in lines if l.startswith(("handed", "address"))], [], "a second copy started")
        self.assertEqual(self.balloons(), [])
        self.assertNotIn(f"down {VK_S}", probe.log.lines())

    def test_the_chord_brings_it_up_in_front_through_its_show_event_alone(self):
        palette = self.palette()
        probe = self.probe()
        xdotool(*CHORD)
        self.assert_brought_up_by_its_event(palette, "Command Palette", probe)

    def test_a_translated_title_changes_nothing(self):
        palette = self.palette("--title", "Befehlspalette")
        probe = self.probe()
        xdotool(*CHORD)
        self.assert_brought_up_by_its_event(palette, "Befehlspalette", probe)

    def test_a_second_chord_puts_it_away_and_hands_the_foreground_back(self):
        palette = self.palette()
        probe = self.probe()
        xdotool(*CHORD)
        self.assert_brought_up_by_its_event(palette, "Command Palette", probe)
        xdotool(*CHORD)
        wait_for(lambda: palette.log.count("hidden") == 1, HIDING, "the palette to hide itself")
        wait_for(lambda: foreground_title() == "Vantle Probe", 2, "the probe in front again")
        self.assertTrue(holds_for(lambda: len(self.shown(palette)) == 1, 0.5), "summoned again")
        self.assertEqual(palette.log.count("show event"), 1, "the second chord set the event")
        # And the next chord brings it up again.
        xdotool(*CHORD)
        self.assert_brought_up_by_its_event(palette, "Command Palette", probe, times=2)

    def test_a_click_on_vantles_icon_while_it_is_in_front_only_brings_it_up(self):
        palette = self.palette()
        probe = self.probe()
        xdotool(*CHORD)
        self.assert_brought_up_by_its_event(palette, "Command Palette", probe)
        # Reported straight to the icon's window, so the click itself moves no foreground.
        self.assertTrue(post(find_window("TarnTrayIconWindow", "-"), TRAY_CALLBACK, 0, (1 << 16) | NIN_SELECT))
        wait_for(lambda: palette.log.count("show event") == 2, 2, "the click to set the event")
        self.assertTrue(holds_for(lambda: palette.log.count("hidden") == 0, 0.5), "the click put it away")
        self.assertEqual(foreground_title(), "Command Palette")

    def test_running_without_its_event_it_is_reached_through_its_address_without_a_balloon(self):
        palette = self.palette("--no-event", "--title", "Befehlspalette")
        self.probe()
        xdotool(*CHORD)
        wait_for(lambda: self.shown(palette), 15, "the palette shown")
        self.assertEqual(self.shown(palette), ["shown by address"])
        lines = palette.log.lines()
        self.assertIn("handed x-cmdpal://", lines, "the address went to a second start")
        self.assertIn("address x-cmdpal://", lines, "and from it to the running copy")
        self.assertEqual(len([l for l in lines if l.startswith("ready")]), 1, "a second palette runs")
        self.assertTrue(holds_for(lambda: self.balloons() == [], 1.0), "a balloon about starting it")


    def assert_up_over_its_other_windows(self, palette, times=1):
        self.assert_brought_up_by_its_event(palette, "Command Palette", self.probe_fixture, times)
        self.assertTrue(holds_for(lambda: palette.log.count("hidden") == times - 1, 0.5),
                        f"the palette lost the foreground: {palette.log.lines()}")
        self.assertEqual(foreground_title(), "Command Palette")

    def dock_case(self, *busy):
        palette = self.palette("--dock", *busy)
        self.probe_fixture = self.probe()
        wait_for(lambda: visible_windows("--name", "^PowerDock$"), 10, "the dock in sight")
        for times in (1, 2):  # brought up first by the main thread, then by the hook itself
            if times == 2:
                self.bring_forward(self.probe_fixture)
                wait_for(lambda: palette.log.count("hidden") == 1, HIDING, "the palette to hide itself")
            xdotool(*CHORD)
            self.assert_up_over_its_other_windows(palette, times)
            self.assertNotIn("dock active", palette.log.lines(), "the dock was brought forward")

    def test_with_its_dock_up_the_palette_comes_up_and_the_dock_is_never_activated(self):
        self.dock_case()

    def test_with_its_dock_up_a_palette_busy_before_it_shows_still_comes_up_in_front(self):
        self.dock_case("--busy", "150")

    def test_with_its_settings_window_in_front_the_chord_brings_the_palette_up_over_it(self):
        palette = self.palette("--settings")
        self.probe_fixture = self.probe()
        xdotool(*CHORD)
        self.assert_up_over_its_other_windows(palette)
        # The settings window in front is an ordinary window: the palette comes up over it.
        self.bring_forward(palette, "Command Palette Settings")
        wait_for(lambda: palette.log.count("hidden") == 1, HIDING, "the palette to hide itself")
        activations = palette.log.count("settings active")
        xdotool(*CHORD)
        self.assert_up_over_its_other_windows(palette, times=2)
        self.assertEqual(palette.log.count("settings active"), activations, "the settings window was activated")
        # And it is the window the next press goes back to.
        xdotool(*CHORD)
        wait_for(lambda: palette.log.count("hidden") == 2, HIDING, "the palette to hide itself")
        wait_for(lambda: foreground_title() == "Command Palette Settings", 2, "the settings window in front again")

    def brought_up_by_its_address_then_the_chord(self, window_title):
        palette = self.palette()
        wait_for(lambda: foreground_title() == window_title, 10, f"{window_title} in front")
        # Its address, as another program or the user would open it: a second start hands it on.
        handing = start(TODAYS_PALETTE, wine_path(palette.log.path), "--today", "x-cmdpal://")
        self.assertEqual(handing.wait(20), 0, "the second start did not hand its address on")
        wait_for(lambda: self.shown(palette) == ["shown by address"], 15, "the palette shown by its address")
        wait_for(lambda: foreground_title() == "Command Palette", 2, "the palette in front")
        xdotool(*CHORD)
        wait_for(lambda: palette.log.count("hidden") == 1, HIDING, "the palette to hide itself")
        wait_for(lambda: foreground_title() == window_title, 2, f"{window_title} in front again")
        self.assertEqual(palette.log.count("show event"), 0, "the chord summoned it")

    def test_brought_up_through_its_address_over_the_probe_the_chord_goes_back_to_the_probe(self):
        self.probe()
        self.brought_up_by_its_address_then_the_chord("Vantle Probe")

    def test_brought_up_through_its_address_over_notepad_the_chord_goes_back_to_notepad(self):
        notepad = start("notepad.exe")
        try:
            x_window = wait_for(lambda: visible_windows("--name", "Notepad$"), 20, "notepad's window")[0]
            focus(x_window)
            self.brought_up_by_its_address_then_the_chord("Untitled - Notepad")
        finally:
            post(find_window("Notepad"), WM_CLOSE)
            notepad.wait(15)


if __name__ == "__main__":
    unittest.main(verbosity=2)
