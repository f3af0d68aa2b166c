"""The ARM64 Vantle.exe run by Debian's arm64 Wine under qemu-user (tools/arm64-wine-session):
what this machine can show of the program on its own processor's code.

Every program here is ARM64: the host's wineserver refuses arm64 clients, so one Wine
cannot run the x64 fixtures beside the ARM64 program. The fixtures are the end-to-end
tests' own (tests/fixtures), built by the same zig (make arm64-wine-test): the recording
notification area, the stand-in palette, the probe and poke. Measured here, each step
under qemu takes about a second once the prefix is up; the bounds below are a failure's
limit, wide for a machine under load, not a measure of speed."""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from harness import CHORD, PAIR, VK_S, WM_CLOSE, LogReader, wait_for, holds_for, wine_path  # noqa: E402

BUILD = Path(os.environ.get("VANTLE_ARM64_BUILD_DIR", ROOT / "build" / "arm64"))
WINE = os.environ.get("VANTLE_ARM64_WINE")
SESSION = os.environ.get("VANTLE_SESSION_DIR")
# Every step runs through qemu, and the first start of a program in a new prefix is slow.
BOX_WAIT_MS = 120_000
START = 60  # seconds for a program to be up: its window, its log's "ready", its icon
REACT = 20  # seconds for an answer from programs already up: a click pair, the foreground
NIM_ADD, NIM_DELETE, NIM_SETVERSION = 0, 2, 4
NIF_MESSAGE, NIF_ICON, NIF_TIP = 0x1, 0x2, 0x4


def usage_lines():
    """The English usage text's entries, as the string table holds them."""
    text = (ROOT / "res" / "lang" / "en-US.rc").read_text(encoding="utf-8")
    entries = re.findall(r'(IDS_USAGE_\w+),\s*"((?:[^"\\]|\\.)*)"', text)
    assert entries, "no usage entries in res/lang/en-US.rc"
    escapes = {"n": "\n", "t": "\t", "\\": "\\", '"': '"'}
    return {name: re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(0)), value) for name, value in entries}


def start(exe, *args):
    return subprocess.Popen([WINE, str(exe), *map(str, args)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def poke(*args):
    """The ARM64 poke's answer, or None when it did not run through in time: a condition
    waited for is then not met yet, and is asked again."""
    try:
        result = subprocess.run([WINE, str(BUILD / "fixture_poke.exe"), *map(str, args)], capture_output=True,
                                text=True, timeout=REACT)
    except subprocess.TimeoutExpired:
        return None
    return result.stdout.strip() if result.returncode == 0 else None


def xdotool(*args):
    try:
        result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=REACT)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"xdotool {' '.join(map(str, args))} did not end within {REACT} s") from None
    if result.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.strip()}")
    return result.stdout


def visible_windows(title):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True,
                            text=True, timeout=REACT)
    return [int(window) for window in result.stdout.split()]


def visible_titles():
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@"],
                            capture_output=True, text=True, timeout=REACT)
    return result.stdout.splitlines()


@unittest.skipUnless(WINE, "runs inside tools/arm64-wine-session")
class UnderArm64Wine(unittest.TestCase):
    def setUp(self):
        self.log_dir = tempfile.mkdtemp(prefix="vantle-arm64-", dir=SESSION)
        self.processes = []
        self.vantle = None
        self.began = time.monotonic()

    def tearDown(self):
        if self.vantle and self.vantle.poll() is None:
            window = poke("find", "TMainForm", "Vantle")
            if window:
                poke("post", window, hex(WM_CLOSE), 0, 0)
            try:
                self.vantle.wait(REACT)
            except subprocess.TimeoutExpired:
                pass
        for process in [self.vantle, *self.processes]:
            if process and process.poll() is None:
                process.kill()
                process.wait(10)
        # For the report of a run: what each step costs under the emulated Wine.
        print(f"[{time.monotonic() - self.began:.1f} s] ", end="", file=sys.stderr, flush=True)

    def fixture(self, name, *args):
        """An ARM64 fixture with its own log, once it has logged "ready"."""
        log = LogReader(Path(self.log_dir) / f"{name}.log")
        process = start(BUILD / f"fixture_{name}.exe", wine_path(log.path), *args)
        self.processes.append(process)

        def ready():
            if process.poll() is not None:
                raise AssertionError(f"fixture {name} ended with exit code {process.returncode} before it was ready")
            return [line for line in log.lines() if line.startswith("ready")]
        wait_for(ready, START, f"fixture {name} to start")
        return log

    def start_vantle(self):
        self.vantle = start(BUILD / "Vantle.exe")

    def wait_while_vantle_runs(self, condition, what, seen):
        """Waits for condition as long as Vantle runs; a Vantle that ended says with what,
        one that still runs says so, and both what seen() returns."""
        def met():
            if self.vantle.poll() is not None:
                raise AssertionError(f"Vantle ended with exit code {self.vantle.returncode} before {what}; "
                                     f"seen: {seen()}")
            return condition()
        try:
            return wait_for(met, START, what)
        except AssertionError as timeout:
            if self.vantle.poll() is None:
                raise AssertionError(f"{timeout}: Vantle still runs; seen: {seen()}") from None
            raise

    def test_help_shows_the_whole_usage_text(self):
        vantle = subprocess.Popen([WINE, str(BUILD / "Vantle.exe"), "--help"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        self.processes.append(vantle)
        reader = subprocess.run([WINE, str(BUILD / "box_text.exe"), "Vantle", str(BOX_WAIT_MS)],
                                capture_output=True, text=True, timeout=BOX_WAIT_MS / 1000 + 60)
        self.assertEqual(reader.returncode, 0, f"no usage box: {reader.stderr.strip()}; Vantle: {vantle.poll()}")
        shown = reader.stdout.replace("\r\n", "\n")
        for name, line in usage_lines().items():
            with self.subTest(name):
                # %1 stands for text the program fills in: each part around it is shown, in order.
                self.assertRegex(shown, "(?s:.*)".join(map(re.escape, line.split("%1"))))
        try:
            self.assertEqual(vantle.wait(START), 0, "Vantle --help ends with 0 once its box is closed")
        except subprocess.TimeoutExpired:
            self.fail(f"Vantle --help still runs {START} s after its box was closed")

    def test_its_icon_is_added_to_the_notification_area_with_its_tip_and_removed_at_its_end(self):
        tray = self.fixture("tray_refuser", "--record")  # takes every icon call and records it
        self.start_vantle()
        calls = lambda: [line.split()[1] for line in tray.lines() if line.startswith("nim ")]

        def added_with_what_follows():
            """The lines from the add on, once the tray has logged the next line too."""
            lines = tray.lines()
            at = next((i for i, line in enumerate(lines) if line.startswith(f"nim {NIM_ADD} ")), None)
            return at is not None and len(lines) > at + 1 and lines
        lines = self.wait_while_vantle_runs(added_with_what_follows, "the icon added", tray.lines)
        added = next(i for i, line in enumerate(lines) if line.startswith(f"nim {NIM_ADD} "))
        flags = int(lines[added].split()[3], 16)
        self.assertEqual(flags & (NIF_MESSAGE | NIF_ICON | NIF_TIP), NIF_MESSAGE | NIF_ICON | NIF_TIP,
                         f"the icon is added with its callback, its image and its tip: {lines[added]}")
        self.assertEqual(lines[added + 1], "tip Vantle")
        self.assertTrue(holds_for(lambda: NIM_DELETE not in map(int, calls()), 1.0), "the icon went by itself")
        window = wait_for(lambda: poke("find", "TMainForm", "Vantle"), START, "Vantle's main window")
        self.assertIsNotNone(poke("post", window, hex(WM_CLOSE), 0, 0), "the close request was not posted")
        try:
            self.assertEqual(self.vantle.wait(START), 0, "Vantle ends with 0 on a close request")
        except subprocess.TimeoutExpired:
            self.fail(f"Vantle still runs {START} s after a close request")
        self.assertEqual(int(calls()[-1]), NIM_DELETE, f"the icon is removed at the end: {tray.lines()}")

    def test_windows_s_brings_up_the_palette_stand_in_and_types_no_s(self):
        palette = self.fixture("palette")
        probe = self.fixture("probe")
        self.start_vantle()
        # Wine's own shell, this time, shows the icon: Vantle is up and its hook set.
        self.wait_while_vantle_runs(lambda: visible_windows("Wine System Tray"), "the icon in Wine's tray",
                                    lambda: f"the visible windows {visible_titles()}")
        probe_window = wait_for(lambda: visible_windows("Vantle Probe"), START, "the probe's window")[0]
        # Typed keys reach Wine only while a window of its has the X focus and is its
        # foreground: the probe is given both, again until it has them.
        def probe_in_front():
            xdotool("windowfocus", probe_window)
            xdotool("mousemove", "--window", probe_window, 50, 50, "click", 1)
            return poke("foreground") == "Vantle Probe"
        wait_for(probe_in_front, START, "the probe in front", interval=0.5)
        xdotool(*CHORD)
        clicks = lambda: [line for line in palette.lines() if line.startswith("tray")]
        wait_for(lambda: clicks() == PAIR, REACT,
                 f"the click pair at the palette; it has {palette.lines()}, the probe {probe.lines()}")
        wait_for(lambda: poke("foreground") == "Command Palette", REACT, "the palette in front")
        self.assertTrue(holds_for(lambda: clicks() == PAIR, 1.0), "exactly one activation")
        self.assertNotIn(f"down {VK_S}", probe.lines(), "the S of the chord was typed")
        self.assertNotIn("char 115", probe.lines(), "the S of the chord was typed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
