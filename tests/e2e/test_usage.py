"""The usage box of --help, measured. Started without a console, Vantle shows the usage in
a message box, and the box must fit a 1024x768 screen at 100 % and at 150 %, in English
and in the languages whose usage is longest.

The screen is a Wine virtual desktop of 1024x768 that this test gives Vantle and the poke
fixture alone (HKCU\\Software\\Wine\\AppDefaults\\<exe>\\Explorer, Desktop), so the rest of
the session keeps its display. Wine takes the DPI from HKCU\\Control Panel\\Desktop,
LogPixels, as a desktop starts, and keeps it while that desktop lives (measured: a second
DPI in the same desktop was not taken), so each DPI has a desktop of its own. The user's
language comes from LANG, with a locale made here. Wine's virtual desktop has no taskbar, so its work area is the whole screen: the box
is held to what Windows 11's taskbar, 48 pixels at 100 %, leaves of that screen. Wine's
message box lays the text out with its own font, not Windows' Segoe UI, so the figures are
Wine's; what the test guards is a usage text that has grown past the screen."""
import os
import subprocess
import tempfile
import unittest

from harness import (VANTLE, WINE_ENV, WM_CLOSE, VantleTestCase, find_window, poke, post, start, wait_for, wine)

SCREEN = (1024, 768)
TASKBAR_AT_100 = 48
# (language, DPI, the usage's first words in that language, to show the language took)
CASES = [
    ("en_US", 96, "Without options"), ("en_US", 144, "Without options"),
    ("de_DE", 96, "Ohne Optionen"), ("de_DE", 144, "Ohne Optionen"),
    ("fr_FR", 96, "Sans option"), ("fr_FR", 144, "Sans option"),
    ("es_ES", 96, "Sin opciones"), ("es_ES", 144, "Sin opciones"),
    ("nl_NL", 96, "Zonder opties"), ("nl_NL", 144, "Zonder opties"),
    ("ru_RU", 96, "Без параметров"), ("ru_RU", 144, "Без параметров"),
]
LOGPIXELS = r"HKCU\Control Panel\Desktop"
MEASURED = ("Vantle.exe", "fixture_poke.exe")


def reg(*args):
    wine("reg", *args, check=False)


class UsageBox(VantleTestCase):
    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="vantle-locales-", dir=os.environ.get("VANTLE_SESSION_DIR"))
        for language in sorted({language for language, _, _ in CASES}):
            subprocess.run(["localedef", "-i", language, "-f", "UTF-8", f"{cls.locales}/{language}.UTF-8"],
                           check=True, capture_output=True, timeout=60)

    def in_a_small_screen(self, dpi):
        desktop = f"vantle-usage-{dpi}"
        reg("add", LOGPIXELS, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
        reg("add", r"HKCU\Software\Wine\Explorer\Desktops", "/v", desktop, "/d", "x".join(map(str, SCREEN)), "/f")
        for exe in MEASURED:
            reg("add", rf"HKCU\Software\Wine\AppDefaults\{exe}\Explorer", "/v", "Desktop", "/d", desktop, "/f")

    def environment(self, language):
        env = {name: value for name, value in WINE_ENV.items() if not name.startswith("LC_")}
        return dict(env, LANG=f"{language}.UTF-8", LOCPATH=self.locales)

    def test_the_usage_box_fits_a_1024_by_768_screen_at_100_and_150_percent(self):
        for exe in MEASURED:
            self.addCleanup(reg, "delete", rf"HKCU\Software\Wine\AppDefaults\{exe}\Explorer", "/f")
        self.addCleanup(reg, "delete", LOGPIXELS, "/v", "LogPixels", "/f")
        for language, dpi, first_words in CASES:
            with self.subTest(language=language, dpi=dpi):
                self.in_a_small_screen(dpi)
                process = start(VANTLE, "--help", env=self.environment(language))
                try:
                    box = wait_for(lambda: process.poll() is None and find_window("#32770", "Vantle"), 30,
                                   f"the usage box (Vantle's exit code so far: {process.poll()})")
                    self.assertTrue(poke("box-text", box).stdout.startswith(first_words), "the usage's language")
                    left, top, right, bottom, *work, seen_dpi = map(int, poke("rect", box).stdout.split())
                    self.assertEqual(seen_dpi, dpi, "the box's DPI")
                    self.assertEqual((work[2] - work[0], work[3] - work[1]), SCREEN, "the small screen")
                    work_height = SCREEN[1] - TASKBAR_AT_100 * dpi // 96
                    self.assertLessEqual(right - left, SCREEN[0], "the box's width")
                    self.assertLessEqual(bottom - top, work_height, "the box's height, above the taskbar")
                    post(box, WM_CLOSE)
                    self.assertEqual(process.wait(30), 0, "--help's exit code once its box is closed")
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.wait(10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
