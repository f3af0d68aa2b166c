"""The shortcut the user chooses: from the command line, the menu or the registry, read
again by a running Vantle within a second, kept across a restart; Pause; and the one
balloon call each start of the palette makes, seen through a stand-in tray."""
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import (BUILD, HANDLER_LOG, TRAY_CALLBACK, VANTLE, WINE_ENV, VantleTestCase, clicks, find_window,
                     handler_calls, holds_for, post, register_url_handler, settled, visible_windows, wait_for, wine,
                     xdotool)

KEY = r"HKCU\Software\Tarn\Vantle"
VK_R, VK_S, VK_SPACE, VK_E = 0x52, 0x53, 0x20, 0x45
VK_LWIN, VK_F23, VK_MASK = 0x5B, 0x86, 0xE8  # F23 reaches the hook as 0x86 (WINE-NOTES)


def press(*steps):
    """Plays each step (xdotool's arguments) in a call of its own. Keys missing from Xvfb's
    keymap (F23) are mapped for each xdotool call; within one call, a press or a
    release of such a key is lost as Wine rereads the map (measured: of "keydown F23 keyup
    F23" only the release arrives, of "key F23" only the press)."""
    for step in steps:
        xdotool(*step)


COPILOT = (["keydown", "super", "keydown", "shift"], ["keydown", "F23"], ["keyup", "F23"],
           ["keyup", "shift", "keyup", "super"])  # what a Copilot key sends
TAP = (["key", "super"],)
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
        for value in ("Win+Nonsense", "R", "Win+L", "Ctrl+Alt", "Copilot+S", "Win+Copilot", "Winn", "Ctrl"):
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


def key_events(window):
    return [line for line in window.log.lines() if line.startswith(("down ", "up "))]


class KeysNamedAlone(ShortcutTestCase):
    """The Copilot key and the Windows key alone, chosen from the command line."""

    def brings_up(self, steps, palette, probe):
        """Whether steps (see press) bring up the palette now."""
        self.bring_forward(probe)
        before = len(clicks(palette))
        press(*steps)
        try:
            wait_for(lambda: len(clicks(palette)) > before, 0.5, "a click pair")
        except AssertionError:
            return False
        # The whole pair, so that the next count starts after it.
        wait_for(lambda: len(clicks(palette)) >= before + 2, 5, "the second half of the click pair")
        return True

    def assert_once(self, steps, palette, probe, what):
        self.bring_forward(probe)
        before = len(clicks(palette))
        press(*steps)
        wait_for(lambda: len(clicks(palette)) == before + 2, 5, f"{what} at the palette")
        self.assertTrue(holds_for(lambda: len(clicks(palette)) == before + 2, 0.5), f"{what}: one activation")

    def test_the_copilot_key_brings_up_the_palette_once_and_hands_no_f23_on(self):
        # Chosen before the start: presses tried while the running Vantle still had Windows+S
        # would hand F23 on, and a release of it that Wine loses (see press) would leave
        # the next press looking like a repeat.
        self.assertEqual(vantle_command("--shortcut", "Copilot"), 0)
        self.assertEqual(stored_shortcut(), "Win+Shift+F23", "stored written out")
        self.start_vantle()
        palette = self.fixture("palette")
        probe = self.probe()
        self.assert_once(COPILOT, palette, probe, "the Copilot key")
        for window in (probe, palette):
            self.assertNotIn(f"down {VK_F23}", window.log.lines(), "an F23 handed on")
            self.assertNotIn(f"up {VK_F23}", window.log.lines(), "the release of F23 handed on")
        # Windows+S is no longer the shortcut.
        self.assert_passes("s", probe, VK_S)

    def test_the_copilot_key_taps_the_mask_key_in_place_of_f23_ahead_of_the_windows_release(self):
        register_url_handler("x-cmdpal")  # the launch leaves the probe in front, unlike a palette
        HANDLER_LOG.unlink(missing_ok=True)
        store("Win+Shift+F23")
        self.start_vantle()
        probe = self.probe()
        press(*COPILOT)
        wait_for(handler_calls, 15, "the palette started")
        self.bring_forward(probe)
        before = probe.log.count("down 77")
        xdotool("key", "m")  # every earlier key has been handled once the marker arrives
        wait_for(lambda: probe.log.count("down 77") > before, 5, "the marker key at the probe")
        events = key_events(probe)
        self.assertIn(f"up {VK_LWIN}", events)
        release = events.index(f"up {VK_LWIN}")
        self.assertIn(f"down {VK_MASK}", events[:release], events)
        self.assertNotIn(f"down {VK_F23}", events)
        self.assertNotIn(f"up {VK_F23}", events)
        self.assertIn("up 16", events, "Shift's release goes on")

    def launches(self):
        return len(handler_calls())

    def test_the_windows_key_alone_fires_on_a_lone_tap_leaves_windows_e_alone_and_default_brings_back_windows_s(self):
        # No palette runs: each activation has the shell start it, which leaves the probe in
        # front and the keys at it (a palette window taking the front between taps made the
        # probe's return to the front unreliable here).
        register_url_handler("x-cmdpal")
        HANDLER_LOG.unlink(missing_ok=True)
        self.assertEqual(vantle_command("--shortcut", "Win"), 0)
        self.assertEqual(stored_shortcut(), "Win")
        self.start_vantle()
        probe = self.probe()
        self.bring_forward(probe)
        press(*TAP)
        wait_for(lambda: self.launches() == 1, 15, "the palette started by a lone Windows tap")
        self.assertTrue(holds_for(lambda: self.launches() == 1, 1.0), "one start for one tap")

        # Windows+E: its press and the E go on, and nothing comes up.
        self.bring_forward(probe)
        typed, seen = probe.log.count(f"down {VK_E}"), probe.log.count(f"down {VK_LWIN}")
        self.chord("e")
        wait_for(lambda: probe.log.count(f"down {VK_E}") > typed, 5, "the E of Windows+E at the probe")
        self.assertGreater(probe.log.count(f"down {VK_LWIN}"), seen, "the Windows key's press handed on")
        self.assertTrue(holds_for(lambda: self.launches() == 1, 2.0), "Windows+E started the palette")

        self.assertEqual(vantle_command("--shortcut", "default"), 0)
        self.assertIsNone(stored_shortcut())
        # The running Vantle takes the change within a second; Windows+S tried before then
        # types an S at the probe.
        def windows_s_starts():
            self.bring_forward(probe)
            before = self.launches()
            self.chord("s")
            try:
                wait_for(lambda: self.launches() > before, 3, "a start")
                return True
            except AssertionError:
                return False
        wait_for(windows_s_starts, 15, "Windows+S back")
        launched = settled(self.launches, quiet=1.0, timeout=15)
        self.bring_forward(probe)
        press(*TAP)
        self.assertTrue(holds_for(lambda: self.launches() == launched, 2.0), "a lone tap still starts the palette")

    def test_in_front_of_a_remote_desktop_client_a_lone_windows_release_goes_on_untouched(self):
        store("Win")
        self.start_vantle()
        palette = self.fixture("palette")
        # A copy of the probe under the name of a client on the built-in list.
        path = Path(self.log_dir) / "mstsc.exe"
        shutil.copy(BUILD / "fixture_probe.exe", path)
        client = self.probe(path=path)
        self.bring_forward(client)
        before = len(clicks(palette))
        press(*TAP)
        marks = client.log.count("down 77")
        xdotool("key", "m")  # every earlier key has been handled once the marker arrives
        wait_for(lambda: client.log.count("down 77") > marks, 5, "the marker key at the client")
        events = key_events(client)
        self.assertIn(f"up {VK_LWIN}", events, "the release handed on")
        self.assertNotIn(f"down {VK_MASK}", events, "the release masked")
        self.assertTrue(holds_for(lambda: len(clicks(palette)) == before, 1.0), "the palette came up")
        client.stop()
        # The same program under its own name is not on the list.
        self.assert_once(TAP, palette, self.probe(), "a lone Windows tap")

    def test_the_menu_offers_both_and_stores_them_as_the_command_line_does(self):
        self.start_vantle()
        self.choose_menu_item("Shortcut", then="Copilot key")
        wait_for(lambda: stored_shortcut() == "Win+Shift+F23", 5, "the Copilot key stored")
        self.choose_menu_item("Shortcut", then="Windows key alone")
        wait_for(lambda: stored_shortcut() == "Win", 5, "the Windows key alone stored")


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


class InTheUsersLanguage(ShortcutTestCase):
    """A shortcut the user stored is named in the user's language, German here, as the
    default is. Wine takes the user's language from LANG (see test_shell.GermanUserLanguage);
    the locale is made here."""

    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="vantle-locales-", dir=os.environ.get("VANTLE_SESSION_DIR"))
        subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", f"{cls.locales}/de_DE.UTF-8"], check=True,
                       capture_output=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, ignore_errors=True)

    def german(self):
        env = {name: value for name, value in WINE_ENV.items() if not name.startswith("LC_")}
        return dict(env, LANG="de_DE.UTF-8", LOCPATH=self.locales)

    def balloons(self, tray):
        return [line.removeprefix("balloon ") for line in tray.log.lines() if line.startswith("balloon ")]

    def test_the_word_about_a_stored_shortcut_vantle_refuses_names_it_in_german(self):
        tray = self.fixture("tray_refuser", "--record")
        store("Ctrl+Shift+K")  # a shortcut of programs themselves, which Vantle does not take
        self.start_vantle(wait_icon=False, env=self.german())
        wait_for(lambda: self.balloons(tray), 40, "the word that the stored shortcut was not understood")
        self.assertEqual(self.balloons(tray), ["Vantle\tDie Tastenkombination „Strg+Umschalt+K“ in den Einstellungen "
                                               "von Vantle wurde nicht verstanden. Daher öffnet Windows+S die "
                                               "Befehlspalette."])
        self.assertEqual(stored_shortcut(), "Ctrl+Shift+K", "left as it is")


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
