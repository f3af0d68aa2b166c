"""The programs in front of which the shortcut is left alone: remote-desktop and
virtual-machine clients, played here by copies of the probe under their names (there is
no such client under Wine, and the rule reads only the program's file name); the list
set from the command line; and Pause, which takes Vantle's hook away until unchecked."""
import shutil
import unittest
from pathlib import Path

from harness import BUILD, clicks, holds_for, wait_for, wine
from test_shortcut import KEY, VK_S, ShortcutTestCase, vantle_command


def stored_list(tries=3):
    """The IgnoredPrograms value as reg prints it, or None without one. A reg that fails
    is asked again: under a busy Wine server a process now and then ends with 1 and
    nothing said, which is also what reg says of a missing value."""
    for _ in range(tries):
        result = wine("reg", "query", KEY, "/v", "IgnoredPrograms", check=False)
        lines = [line for line in result.stdout.splitlines() if "IgnoredPrograms" in line]
        if result.returncode == 0 and lines:
            return lines[0]
    return None


class LeftAloneTestCase(ShortcutTestCase):
    def tearDown(self):
        super().tearDown()
        wine("reg", "delete", KEY, "/v", "IgnoredPrograms", "/f", check=False)

    def copy_of_probe(self, name):
        path = Path(self.log_dir) / name
        shutil.copy(BUILD / "fixture_probe.exe", path)
        return path

    def brings_up_palette(self, palette, probe):
        """Whether Windows+S with probe in front brings up the palette rather than typing an S."""
        self.bring_forward(probe)
        before, typed = len(clicks(palette)), probe.log.count(f"down {VK_S}")
        self.chord("s")
        wait_for(lambda: len(clicks(palette)) > before or probe.log.count(f"down {VK_S}") > typed, 5,
                 "Windows+S to land somewhere")
        return len(clicks(palette)) > before

    def assert_left_alone(self, palette, probe):
        """Windows+S reaches the probe as an S, and the palette gets no click."""
        before = len(clicks(palette))
        self.assertFalse(self.brings_up_palette(palette, probe), "the palette came up")
        self.assertTrue(holds_for(lambda: len(clicks(palette)) == before, 1.0), "the palette was clicked late")


class LeftAlone(LeftAloneTestCase):
    def test_the_built_in_list_leaves_the_shortcut_to_a_remote_desktop_client_in_front(self):
        self.start_vantle()
        palette = self.fixture("palette")
        client = self.probe(path=self.copy_of_probe("mstsc.exe"))
        self.assert_left_alone(palette, client)
        client.stop()
        # The same program under its own name is not on the list.
        self.assert_shortcut_works("s", palette, self.probe(), VK_S)

    def test_the_command_line_sets_the_list_for_the_running_vantle_and_none_empties_it(self):
        self.start_vantle()
        palette = self.fixture("palette")
        probe = self.probe()
        self.assertEqual(vantle_command("--ignored-programs", "notepad.exe; FIXTURE_PROBE.exe"), 0)
        # The running Vantle takes the change through the watch on its settings.
        wait_for(lambda: not self.brings_up_palette(palette, probe), 10, "the probe's own name on the list")
        self.assert_left_alone(palette, probe)

        self.assertEqual(vantle_command("--ignored-programs", "none"), 0)
        wait_for(lambda: self.brings_up_palette(palette, probe), 10, "the list emptied")
        probe.stop()
        client = self.probe(path=self.copy_of_probe("mstsc.exe"))
        self.assert_shortcut_works("s", palette, client, VK_S)  # not even the built-in list

        self.assertEqual(vantle_command("--ignored-programs", r"C:\Tools\mstsc.exe"), 2)
        stored = stored_list()
        self.assertIsNotNone(stored, "the empty list stays stored")
        self.assertNotIn("mstsc", stored.lower(), "a bad value changes nothing")
        # vantle_command adds --quiet: it is no value, so the list is missing.
        self.assertEqual(vantle_command("--ignored-programs"), 2)
        self.assertEqual(stored_list(), stored, "--quiet is not stored as the list")

    def test_a_name_without_an_extension_is_the_program_with_exe(self):
        self.assertEqual(vantle_command("--ignored-programs", "Notepad"), 0)
        self.assertIn("Notepad.exe", stored_list() or "", "stored with .exe")
        self.start_vantle()
        palette = self.fixture("palette")
        client = self.probe(path=self.copy_of_probe("notepad.exe"))
        self.assert_left_alone(palette, client)

    def test_paused_windows_s_types_an_s_and_resumed_it_brings_up_the_palette(self):
        self.start_vantle()
        palette = self.fixture("palette")
        probe = self.probe()
        self.choose_menu_item("Pause")
        wait_for(lambda: not self.brings_up_palette(palette, probe), 5, "Windows+S to type an S while paused")
        self.choose_menu_item("Pause")
        wait_for(lambda: self.brings_up_palette(palette, probe), 5, "Windows+S to bring up the palette again")


if __name__ == "__main__":
    unittest.main(verbosity=2)
