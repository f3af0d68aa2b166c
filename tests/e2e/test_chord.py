"""Windows+S through the real keyboard hook, with a probe window and a stand-in palette."""
import unittest

from harness import (HANDLER_LOG, PAIR, VK_LWIN, VK_MASK, VK_S, VK_SHIFT, VantleTestCase, click_tray, clicks,
                     foreground_title, handler_calls, holds_for, register_url_handler, wait_for, xdotool)


def key_events(probe):
    return [line for line in probe.log.lines() if line.startswith(("down", "up"))]


class ChordTestCase(VantleTestCase):
    def setUp(self):
        super().setUp()
        self.start_vantle()

    def type_marker(self, probe):
        """Types a letter and waits for it, so every earlier key has been handled."""
        self.bring_forward(probe)
        before = probe.log.count("down 77")
        xdotool("key", "m")
        wait_for(lambda: probe.log.count("down 77") > before, 5, "the marker key at the probe")


class WithPaletteRunning(ChordTestCase):
    def test_chord_clicks_the_palette_once_and_brings_it_forward_without_typing_s(self):
        palette = self.fixture("palette")
        probe = self.probe()
        xdotool("keydown", "super", "keydown", "s", "keyup", "s", "keyup", "super")
        wait_for(lambda: clicks(palette) == PAIR, 5, "the click pair at the palette")
        wait_for(lambda: foreground_title() == "Command Palette", 5, "the palette in front")
        self.assertTrue(holds_for(lambda: clicks(palette) == PAIR, 0.5), "exactly one activation")
        self.assertNotIn(f"down {VK_S}", probe.log.lines())
        self.assertNotIn("char 115", probe.log.lines())

    def test_holding_the_chord_activates_once_and_types_nothing(self):
        palette = self.fixture("palette")
        probe = self.probe()
        # Xvfb repeats the held S about 24 times in 1.5 s.
        xdotool("keydown", "super", "keydown", "s", "sleep", "1.5", "keyup", "s", "keyup", "super")
        wait_for(lambda: clicks(palette) == PAIR, 5, "the click pair at the palette")
        self.assertTrue(holds_for(lambda: clicks(palette) == PAIR, 1.0), "exactly one activation")
        for window in (probe, palette):
            self.assertNotIn(f"down {VK_S}", window.log.lines())

    def test_right_windows_key_fires_too(self):
        palette = self.fixture("palette")
        self.probe()
        xdotool("keydown", "Super_R", "keydown", "s", "keyup", "s", "keyup", "Super_R")
        wait_for(lambda: clicks(palette) == PAIR, 5, "the click pair at the palette")

    def test_left_click_on_the_tray_icon_activates(self):
        palette = self.fixture("palette")
        click_tray(1)
        wait_for(lambda: clicks(palette) == PAIR, 5, "the click pair at the palette")


class WithoutPalette(ChordTestCase):
    def test_each_chord_has_the_desktop_shell_start_the_palette_through_its_uri(self):
        register_url_handler("x-cmdpal")
        HANDLER_LOG.unlink(missing_ok=True)
        probe = self.probe()
        for count in (1, 2):
            xdotool("keydown", "super", "keydown", "s", "keyup", "s", "keyup", "super")
            wait_for(lambda: len(handler_calls()) == count, 15, f"launch request {count}")
            self.bring_forward(probe)
        self.assertEqual(handler_calls(), [["x-cmdpal://", "explorer.exe"]] * 2)
        self.assertNotIn(f"down {VK_S}", probe.log.lines())


class KeysThatPass(ChordTestCase):
    def test_chord_with_another_modifier_and_s_alone_reach_the_probe(self):
        palette = self.fixture("palette", "--hidden")
        probe = self.probe()
        for keys in (["ctrl", "super", "s"], ["alt", "super", "s"], ["shift", "super", "s"], ["s"]):
            with self.subTest(keys=keys):
                before = probe.log.count(f"down {VK_S}")
                xdotool(*[a for k in keys for a in ("keydown", k)], *[a for k in reversed(keys) for a in ("keyup", k)])
                wait_for(lambda: probe.log.count(f"down {VK_S}") == before + 1, 5, "the S at the probe")
        self.type_marker(probe)
        self.assertEqual(clicks(palette), [], "no activation")

    def test_releasing_windows_first_injects_a_mask_key_tap_before_its_release(self):
        register_url_handler("x-cmdpal")  # the launch leaves the probe in front, unlike a palette
        probe = self.probe()
        xdotool("keydown", "super", "keydown", "s", "keyup", "super", "keyup", "s")
        self.type_marker(probe)
        events = key_events(probe)
        self.assertIn(f"up {VK_LWIN}", events)
        release = events.index(f"up {VK_LWIN}")
        self.assertEqual(events[release - 2:release], [f"down {VK_MASK}", f"up {VK_MASK}"], events)
        self.assertNotIn(f"down {VK_SHIFT}", events, "no Shift tap to switch an input method")

    def test_releasing_s_first_injects_no_mask_key(self):
        register_url_handler("x-cmdpal")
        probe = self.probe()
        xdotool("keydown", "super", "keydown", "s", "keyup", "s", "keyup", "super")
        self.type_marker(probe)
        events = key_events(probe)
        self.assertIn(f"up {VK_LWIN}", events)
        self.assertNotIn(f"down {VK_MASK}", events)

    def test_windows_key_alone_passes(self):
        probe = self.probe()
        xdotool("key", "super")
        self.type_marker(probe)
        self.assertIn(f"down {VK_LWIN}", key_events(probe))
        self.assertIn(f"up {VK_LWIN}", key_events(probe))


if __name__ == "__main__":
    unittest.main(verbosity=2)
