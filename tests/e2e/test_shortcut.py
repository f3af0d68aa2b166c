"""The shortcut the user chooses: from the command line, the menu or the registry, read
again by a running Vantle within a second, kept across a restart; Pause; and the one
balloon call each start of the palette makes, seen through a stand-in tray."""
import unittest

from harness import (HANDLER_LOG, TRAY_CALLBACK, VANTLE, VantleTestCase, clicks, find_window, handler_calls, holds_for,
                     post, register_url_handler, visible_windows, wait_for, wine, xdotool)

KEY = r"HKCU\Software\Tarn\Vantle"
VK_R, VK_S, VK_SPACE = 0x52, 0x53, 0x20
NIM_MODIFY, NIF_INFO = 1, 0x10
WM_CONTEXTMENU = 0x007B
COMMAND_TIMEOUT = 30


def stored_shortcut():
    result = wine("reg", "query", KEY, "/v", "Shortcut", check=False)
    lines = [line.split() for line in result.stdout.splitlines() if "Shortcut" in line]
    return lines[0][-1] if result.returncode == 0 and lines else None


def store(value):
    wine("reg", "add", KEY, "/v", "Shortcut", "/t", "REG_SZ", "/d", value, "/f")


def vantle_command(*args):
    return wine(VANTLE, *args, "--quiet", check=False, timeout=COMMAND_TIMEOUT).returncode


class ShortcutTestCase(VantleTestCase):
    def tearDown(self):
        super().tearDown()
        wine("reg", "delete", KEY, "/v", "Shortcut", "/f", check=False)

    def chord(self, key):
        xdotool("keydown", "super", "keydown", key, "keyup", key, "keyup", "super")

    def assert_shortcut_works(self, key, palette, probe, vk):
        """key with Windows gives one more click pair, and the probe sees no key-down of it."""
        self.bring_forward(probe)
        before, typed = len(clicks(palette)), probe.log.count(f"down {vk}")
        self.chord(key)
        wait_for(lambda: len(clicks(palette)) == before + 2, 5, f"Windows+{key} at the palette")
        self.assertTrue(holds_for(lambda: len(clicks(palette)) == before + 2, 0.5), "one activation")
        self.assertEqual(probe.log.count(f"down {vk}"), typed, f"the {key} reached the probe")

    def balloon_calls(self, tray):
        return [line for line in tray.log.lines()
                if line.startswith(f"nim {NIM_MODIFY} ") and int(line.split()[3], 16) & NIF_INFO]

    def assert_passes(self, key, probe, vk):
        """key with Windows reaches the probe as the key itself."""
        self.bring_forward(probe)
        before = probe.log.count(f"down {vk}")
        self.chord(key)
        wait_for(lambda: probe.log.count(f"down {vk}") > before, 5, f"the {key} of Windows+{key} at the probe")


class ChosenShortcut(ShortcutTestCase):
    def test_the_command_line_changes_the_running_shortcut_a_restart_keeps_it_and_default_brings_back_windows_s(self):
        process = self.start_vantle()
        palette = self.fixture("palette")
        probe = self.probe()
        self.assertEqual(vantle_command("--shortcut", "win+r"), 0)
        self.assertEqual(stored_shortcut(), "Win+R", "stored in its printed form")
        # The running Vantle watches its settings and takes the change at once; the bound
        # allows for the chords tried meanwhile, each of which brings the probe forward.
        wait_for(lambda: self.try_chord("r", palette, probe), 5, "Windows+R to bring up the palette")
        self.assert_shortcut_works("r", palette, probe, VK_R)
        self.assert_passes("s", probe, VK_S)

        with self.ends_within(process, 0, 2):
            self.choose_menu_item("Exit")
        self.start_vantle()
        self.assert_shortcut_works("r", palette, probe, VK_R)

        self.assertEqual(vantle_command("--shortcut", "default"), 0)
        self.assertIsNone(stored_shortcut())
        wait_for(lambda: self.try_chord("s", palette, probe), 5, "Windows+S back")
        self.assert_passes("r", probe, VK_R)

    def test_the_settings_key_deleted_while_running_is_watched_again(self):
        self.start_vantle()
        palette = self.fixture("palette")
        probe = self.probe()
        store("Win+Q")
        wait_for(lambda: self.try_chord("q", palette, probe), 5, "Windows+Q to bring up the palette")
        wine("reg", "delete", KEY, "/f")  # as a cleaner or the user might
        self.assertEqual(vantle_command("--shortcut", "Win+R"), 0)
        wait_for(lambda: self.try_chord("r", palette, probe), 5, "Windows+R in the key made again")
        self.assert_passes("s", probe, VK_S)

    def try_chord(self, key, palette, probe):
        """Whether key with Windows brings up the palette now."""
        self.bring_forward(probe)
        before = len(clicks(palette))
        self.chord(key)
        try:
            wait_for(lambda: len(clicks(palette)) > before, 0.5, "a click pair")
            return True
        except AssertionError:
            return False

    def test_a_bad_value_exits_2_and_changes_nothing(self):
        store("Win+Q")
        for value in ("Win+Nonsense", "R", "Win+L", "Ctrl+Alt"):
            with self.subTest(value=value):
                self.assertEqual(vantle_command("--shortcut", value), 2)
                self.assertEqual(stored_shortcut(), "Win+Q")

    def test_a_shortcut_of_every_program_or_of_windows_exits_2_and_stores_nothing(self):
        for value in ("Alt+F4", "Ctrl+C", "Alt+Tab", "Win+D", "Win+E", "Win+Tab", "Ctrl+Esc", "Ctrl+Shift+Esc",
                      "Alt+F"):
            with self.subTest(value=value):
                self.assertEqual(vantle_command("--shortcut", value), 2)
                self.assertIsNone(stored_shortcut(), "nothing stored")

    def test_a_stored_value_that_does_not_read_means_windows_s(self):
        store("Win+Nonsense")
        self.start_vantle()
        palette = self.fixture("palette")
        probe = self.probe()
        self.assert_shortcut_works("s", palette, probe, VK_S)
        self.assertEqual(stored_shortcut(), "Win+Nonsense", "left as it is")

    def test_the_menu_chooses_the_shortcut_and_pause_passes_every_key(self):
        self.start_vantle()
        palette = self.fixture("palette")
        probe = self.probe()
        self.choose_menu_item("Shortcut", then="Windows+Space")
        wait_for(lambda: stored_shortcut() == "Win+Space", 5, "the choice stored")
        self.assert_shortcut_works("space", palette, probe, VK_SPACE)
        self.choose_menu_item("Pause")
        self.assert_passes("space", probe, VK_SPACE)
        self.choose_menu_item("Pause")
        self.assert_shortcut_works("space", palette, probe, VK_SPACE)


class OneBalloon(ShortcutTestCase):
    def balloons(self, tray):
        """The title and text of each balloon shown, as "TITLE<TAB>TEXT"."""
        return [line.removeprefix("balloon ") for line in tray.log.lines() if line.startswith("balloon ")]

    def test_without_the_palette_installed_a_chord_opens_nothing_and_says_so_until_it_is_installed(self):
        wine("reg", "delete", r"HKCR\x-cmdpal", "/f", check=False)
        HANDLER_LOG.unlink(missing_ok=True)
        tray = self.fixture("tray_refuser", "--record")
        self.start_vantle(wait_icon=False)
        wait_for(lambda: [l for l in tray.log.lines() if l.startswith("nim 0 ")], 20, "the icon added")
        probe = self.probe()
        self.chord("s")
        wait_for(lambda: self.balloons(tray), 10, "the balloon")
        self.assertEqual(self.balloons(tray), ["Command Palette is not installed\tVantle could not find the Command "
                                               "Palette on this PC. It comes with Microsoft PowerToys, from the "
                                               "Microsoft Store or winget. Install it, then press Windows+S again."])
        self.assertTrue(holds_for(lambda: not handler_calls(), 2.0), "something was opened")

        # Installed while Vantle runs: the next chord starts it.
        register_url_handler("x-cmdpal")
        self.bring_forward(probe)
        self.chord("s")
        wait_for(lambda: handler_calls(), 20, "the palette started")
        self.assertEqual(handler_calls()[0][0], "x-cmdpal://")
        wait_for(lambda: len(self.balloons(tray)) == 2, 5, "the balloon of the start")
        self.assertTrue(self.balloons(tray)[1].startswith("Starting Command Palette...\t"))

    def test_each_start_of_the_palette_makes_one_balloon_call_with_its_text(self):
        register_url_handler("x-cmdpal")
        # The stand-in takes every call of Shell_NotifyIconW and records it.
        tray = self.fixture("tray_refuser", "--record")
        self.start_vantle(wait_icon=False)
        wait_for(lambda: [l for l in tray.log.lines() if l.startswith("nim 0 ")], 20, "the icon added")
        probe = self.probe()
        for start in (1, 2):
            self.chord("s")  # no palette runs: Vantle asks the shell to start it and says so
            wait_for(lambda: len(self.balloon_calls(tray)) == start, 10, f"the balloon of start {start}")
            self.assertTrue(holds_for(lambda: len(self.balloon_calls(tray)) == start, 1.0), "one call")
            fields = self.balloon_calls(tray)[-1].split()
            self.assertGreater(int(fields[5]), 0, "with the title")
            self.assertGreater(int(fields[7]), 0, "with the text")
            self.bring_forward(probe)

    def test_a_stored_value_that_does_not_read_is_said_once(self):
        tray = self.fixture("tray_refuser", "--record")
        store("Win+Nonsense")
        self.start_vantle(wait_icon=False)
        wait_for(lambda: len(self.balloon_calls(tray)) == 1, 20, "the word that it was not understood")
        store("Win+Nonsense")  # the same value again: nothing new to say
        store("Win+AlsoNonsense")
        wait_for(lambda: len(self.balloon_calls(tray)) == 2, 5, "a word for the new value")
        self.assertTrue(holds_for(lambda: len(self.balloon_calls(tray)) == 2, 1.0))


class WhileTheMenuIsOpen(ShortcutTestCase):
    def test_a_settings_change_made_while_the_tray_menu_is_open_is_read_at_once(self):
        # The menu runs a loop of its own on Vantle's main thread, which must still hear
        # the settings' watch: the word about a value it cannot read comes while the menu
        # stays open.
        tray = self.fixture("tray_refuser", "--record")
        self.start_vantle(wait_icon=False)
        wait_for(lambda: [l for l in tray.log.lines() if l.startswith("nim 0 ")], 20, "the icon added")
        icon = wait_for(lambda: find_window("TarnTrayIconWindow", "-"), 10, "the icon's window")
        menus = lambda: visible_windows("--class", "^vantle.exe$")
        # The stand-in tray has no icon on screen to click: the shell's report of a
        # right-click, in its version 4 (the report in the low word, the icon's id above).
        post(icon, TRAY_CALLBACK, (300 << 16) | 200, (1 << 16) | WM_CONTEXTMENU)
        wait_for(menus, 10, "the tray menu")
        balloons = len(self.balloon_calls(tray))
        store("Win+Nonsense")
        wait_for(lambda: len(self.balloon_calls(tray)) == balloons + 1, 5,
                 "the word that it was not understood, with the menu open")
        self.assertTrue(menus(), "the menu closed meanwhile")


if __name__ == "__main__":
    unittest.main(verbosity=2)
