"""The program's shell: tray icon, menu, exit paths, end of session, shell restart."""
import os
import subprocess
import tempfile
import unittest

from harness import (CHORD, HANDLER_LOG, PAIR, TRAY_CALLBACK, VANTLE, VK_S, WINE_ENV, WINE_EXIT_SLACK, WM_CLOSE,
                     WM_ENDSESSION, WM_QUERYENDSESSION, VantleTestCase, click_tray, clicks, find_window, geometry,
                     handler_calls, holds_for, poke, post, post_all, register_url_handler, send, start, tray_window,
                     visible_windows, wait_for, wine, wine_path, xdotool)

NIN_SELECT, NIN_KEYSELECT, WM_CONTEXTMENU = 0x0400, 0x0401, 0x007B
HOME_URL = "https://www.tarn.example/"
SUPPORT_URL = "https://support.tarn.example/support/"


class TrayAndMenu(VantleTestCase):
    def test_icon_appears_and_the_program_shows_no_window(self):
        self.start_vantle()
        self.assertTrue(tray_window())
        info = poke("info", self.main_window).stdout
        self.assertIn("visible=0", info)
        self.assertTrue(info.strip().endswith("Vantle"))
        self.assertEqual(visible_windows("--class", "^vantle.exe$"), [], "nothing of Vantle's is on screen")

    def test_exit_from_the_menu_ends_with_code_0_and_removes_the_icon(self):
        process = self.start_vantle()
        with self.ends_within(process, 0, 2):
            self.choose_menu_item("Exit")
        wait_for(lambda: not tray_window(), 5, "the icon to be removed")

    def test_a_start_right_after_exit_from_the_menu_gives_an_icon(self):
        # As a user does: Exit, and start it again at once, while the first is still ending.
        first = self.start_vantle()
        self.choose_menu_item("Exit")
        second = start(VANTLE)
        self.vantles.append(second)
        self.assertEqual(first.wait(10 + WINE_EXIT_SLACK), 0, "the first Vantle did not end")
        self.wait_for_icon(second, 20)
        self.assertIsNone(second.poll(), "the second start runs")

    def test_the_menus_first_item_brings_up_the_palette_as_a_click_on_the_icon_does(self):
        # That it is the menu's default (bold) item the Windows-layer test of the menu reads.
        self.start_vantle()
        palette = self.fixture("palette")
        before = len(clicks(palette))
        self.choose_menu_item("Open the Command Palette")
        wait_for(lambda: len(clicks(palette)) >= before + 2, 5, "the palette's click pair")

    def test_right_click_shows_the_menu_and_escape_closes_it(self):
        process = self.start_vantle()
        click_tray(3)
        wait_for(lambda: visible_windows("--class", "^vantle.exe$"), 10, "the tray menu")
        xdotool("key", "Escape")
        wait_for(lambda: not visible_windows("--class", "^vantle.exe$"), 5, "the menu to close")
        self.assertIsNone(process.poll(), "closing the menu keeps the program running")

    def test_menu_pages_open_in_the_registered_browser_started_by_the_desktop_shell(self):
        register_url_handler("https")
        HANDLER_LOG.unlink(missing_ok=True)
        self.start_vantle()
        self.choose_menu_item("Visit website")
        wait_for(lambda: len(handler_calls()) == 1, 15, "the browser for Visit website")
        self.choose_menu_item("Support")
        wait_for(lambda: len(handler_calls()) == 2, 15, "the browser for Support")
        # The desktop shell starts the browser, so it runs with the user's rights, not Vantle's.
        self.assertEqual(handler_calls(), [[HOME_URL, "explorer.exe"], [SUPPORT_URL, "explorer.exe"]])


def version_4_report(report, x=0, y=0, icon=1):
    """(wParam, lParam) of a report in the shell's version 4: the icon's place, then the
    report and the icon's id."""
    return (y << 16) | x, (icon << 16) | report


class Keyboard(VantleTestCase):
    """The icon speaks the shell's version 4, which also reports the keyboard: Windows+B
    and the arrows reach the icon, Enter or Space choose it, and the menu is asked for."""

    def menus(self):
        return visible_windows("--class", f"^{self.vantle_exe}$")

    def open_menu_from_the_keyboard(self, x, y):
        post(self.tray_icon, TRAY_CALLBACK, *version_4_report(WM_CONTEXTMENU, x, y))
        menu = wait_for(self.menus, 10, "the tray menu")[0]
        # Keys reach the window with the X focus, which a menu opened without a click
        # does not take by itself under Xvfb.
        xdotool("windowfocus", "--sync", menu)
        return menu

    def setUp(self):
        super().setUp()
        self.process = self.start_vantle()
        self.tray_icon = find_window("TarnTrayIconWindow", "-")

    def test_one_enter_on_the_icon_is_one_activation(self):
        palette = self.fixture("palette")
        enter = (self.tray_icon, TRAY_CALLBACK, *version_4_report(NIN_KEYSELECT))
        self.assertTrue(post_all(enter, enter))  # what the shell reports for one Enter
        wait_for(lambda: clicks(palette) == PAIR, 5, "the palette")
        self.assertTrue(holds_for(lambda: clicks(palette) == PAIR, 1.0), "one activation")
        post(self.tray_icon, TRAY_CALLBACK, *version_4_report(NIN_SELECT))  # a click, a while later
        wait_for(lambda: clicks(palette) == PAIR * 2, 5, "the second activation")

    def test_the_menu_opens_at_the_point_it_is_asked_for_and_its_access_keys_choose(self):
        probe = self.probe()
        menu = self.open_menu_from_the_keyboard(200, 300)
        g = geometry(menu)
        self.assertLessEqual(abs(g["X"] - 200) + abs(g["Y"] - 300), 8, f"the menu at {g}, not at 200, 300")
        xdotool("key", "p")  # &Pause
        wait_for(lambda: not self.menus(), 5, "the menu to close")
        self.bring_forward(probe)
        xdotool(*CHORD)
        wait_for(lambda: probe.log.count(f"down {VK_S}") > 0, 5, "Windows+S typing an S while paused")

        self.open_menu_from_the_keyboard(200, 300)
        with self.ends_within(self.process, 0, 2):
            xdotool("key", "x")  # E&xit

    def test_a_right_click_opens_one_menu(self):
        click_tray(3)
        wait_for(self.menus, 10, "the tray menu")
        xdotool("key", "Escape")
        wait_for(lambda: not self.menus(), 5, "the menu to close")
        self.assertTrue(holds_for(lambda: not self.menus(), 1.5), "a second menu opened")


class EndingPaths(VantleTestCase):
    def test_close_request_to_the_main_window_ends_with_code_0(self):
        process = self.start_vantle()
        with self.ends_within(process, 0, 2):
            self.assertTrue(post(self.main_window, WM_CLOSE))

    def test_the_exit_event_ends_it_with_code_0_as_exit_does(self):
        # The way an installer's --exit reaches Vantle from SYSTEM's session, where no
        # window of Vantle's can be seen: no window message is sent.
        process = self.start_vantle()
        with self.ends_within(process, 0, 2):
            self.assertEqual(poke("set-exit-event", self.main_window, check=False).returncode, 0)

    def test_exit_with_the_tray_menu_open_ends_it_promptly_and_removes_the_icon(self):
        # The menu runs a loop of its own on Vantle's main thread; the exit event must
        # still be heard, or --exit waits its 10 s, ends the process and leaves the icon.
        process = self.start_vantle()
        click_tray(3)
        wait_for(lambda: visible_windows("--class", "^vantle.exe$"), 10, "the tray menu")
        # Started in the background, so the bound holds the command's own start-up too.
        with self.ends_within(process, 0, 2 + WINE_EXIT_SLACK):
            command = start(VANTLE, "--exit", "--quiet")
        self.assertEqual(command.wait(30), 0)
        wait_for(lambda: not tray_window(), 5, "the icon to be removed")

    def test_end_of_session_is_agreed_to_and_ends_with_code_0(self):
        process = self.start_vantle()
        self.assertNotEqual(send(self.main_window, WM_QUERYENDSESSION), 0)
        self.assertIsNone(process.poll(), "the query alone ends nothing")
        with self.ends_within(process, 0, 2):
            send(self.main_window, WM_ENDSESSION, 1, 0)
        wait_for(lambda: not tray_window(), 5, "the icon to be removed")

    def test_session_that_does_not_end_leaves_the_program_running(self):
        process = self.start_vantle()
        send(self.main_window, WM_ENDSESSION, 0, 0)
        self.assertTrue(holds_for(lambda: process.poll() is None and tray_window(), 1.0))


class FromAConsole(VantleTestCase):
    """Started from cmd, the one-job forms write to its console, redirected or not, and show
    no box: a box would wait for a click that never comes, and the run would time out."""

    def from_cmd(self, *args):
        return wine("cmd", "/c", wine_path(VANTLE), *args, check=False, timeout=30)

    def test_help_writes_the_usage_to_the_console_with_the_installers_options_last(self):
        result = self.from_cmd("--help")
        self.assertEqual(result.returncode, 0, result.stderr)
        out = result.stdout
        self.assertIn("--shortcut KEYS|default", out)
        self.assertLess(out.index("--quiet"), out.index("These options are for installers:"))
        self.assertLess(out.index("These options are for installers:"), out.index("--start-from-logon-task:"))
        self.assertFalse(find_window("#32770", "Vantle"), "a message box")

    def test_a_bad_argument_writes_the_error_then_the_usage_to_standard_error(self):
        # Windows+Period, by the name Windows' shortcut lists give the key, is refused for
        # what it is, not as a key unknown; the refusal names it as every report shows a
        # shortcut, the key by the name the keyboard layout gives it.
        for value, shown in (("Alt+F4", "Alt+F4"), ("Win+Period", "Windows+.")):
            with self.subTest(value=value):
                result = self.from_cmd("--shortcut", value)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertTrue(result.stderr.startswith(f"{shown} is one of Windows' own shortcuts"),
                                result.stderr[:200])
                self.assertIn("--shortcut KEYS|default", result.stderr)


class ShellRestart(VantleTestCase):
    def test_icon_comes_back_after_taskbar_created(self):
        self.start_vantle()
        tray_icon_window = find_window("TarnTrayIconWindow", "-")
        self.assertTrue(tray_icon_window)
        # A restarting shell forgets every icon, then announces itself.
        poke("tray-delete", tray_icon_window, 1)
        wait_for(lambda: not tray_window(), 5, "the icon to be lost")
        poke("taskbar-created")
        wait_for(tray_window, 5, "the icon to come back")
        # The re-added icon still works: a right click still brings the menu.
        click_tray(3)
        wait_for(lambda: visible_windows("--class", "^vantle.exe$"), 10, "the tray menu")
        xdotool("key", "Escape")

    def test_tray_window_answers_the_end_of_session_query(self):
        self.start_vantle()
        tray_icon_window = find_window("TarnTrayIconWindow", "-")
        self.assertNotEqual(send(tray_icon_window, WM_QUERYENDSESSION), 0)
        self.assertEqual(send(tray_icon_window, TRAY_CALLBACK, 0, 0x0200), 0)



class GermanUserLanguage(VantleTestCase):
    """Vantle started for a user whose language is German. Wine 8 takes the user's UI
    language from LANG, if the C library can load that locale, and its resource loader
    picks the program's texts by it (the thread's preferred UI languages it does not
    consult). The locale is made here, so the machine needs none installed."""

    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="vantle-locales-", dir=os.environ.get("VANTLE_SESSION_DIR"))
        subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", f"{cls.locales}/de_DE.UTF-8"], check=True,
                       capture_output=True, timeout=60)

    def german(self):
        env = {name: value for name, value in WINE_ENV.items() if not name.startswith("LC_")}
        return dict(env, LANG="de_DE.UTF-8", LOCPATH=self.locales)

    def menus(self):
        return visible_windows("--class", f"^{self.vantle_exe}$")

    def test_the_stand_in_tray_is_told_the_german_tip_and_the_german_access_key_pauses(self):
        tray = self.fixture("tray_refuser", "--record")  # takes every icon call and records it
        tips = lambda: [line.removeprefix("tip ") for line in tray.log.lines() if line.startswith("tip ")]
        self.start_vantle(wait_icon=False, env=self.german())
        wait_for(tips, 40, "the icon added with its tip")
        self.assertEqual(tips()[0], "Vantle")
        tray_icon = wait_for(lambda: find_window("TarnTrayIconWindow", "-"), 10, "the icon's window")
        probe = self.probe()

        def open_menu():
            post(tray_icon, TRAY_CALLBACK, *version_4_report(WM_CONTEXTMENU, 200, 300))
            menu = wait_for(self.menus, 10, "the tray menu")[0]
            xdotool("windowfocus", "--sync", menu)  # keys go to the window with the X focus

        open_menu()
        xdotool("key", "p")  # the English menu's &Pause: no item of the German menu
        self.assertTrue(holds_for(lambda: self.menus() and "Vantle (ausgesetzt)" not in tips(), 1.0),
                        "p chose an item of the German menu")
        xdotool("key", "a")  # &Aussetzen
        wait_for(lambda: not self.menus(), 5, "the menu to close")
        wait_for(lambda: tips()[-1] == "Vantle (ausgesetzt)", 10, "the German tip of a pause")
        self.bring_forward(probe)
        xdotool(*CHORD)
        wait_for(lambda: probe.log.count(f"down {VK_S}") > 0, 5, "Windows+S typing an S while paused")


if __name__ == "__main__":
    unittest.main(verbosity=2)
