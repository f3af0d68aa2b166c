"""The ARM64 Vantle.exe run by Debian's arm64 Wine under qemu-user (tools/arm64-wine-session):
what this machine can show of the program on its own processor's code.

Only the usage box of --help is checked here. The tray icon and Windows+S need the
program to run on under an emulated Wine and its desktop, and arm64 Wine runs no x64
fixture; those steps are not checked by this test, which says so when it runs."""

import os
import re
import subprocess
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("VANTLE_ARM64_BUILD_DIR", ROOT / "build" / "arm64"))
WINE = os.environ.get("VANTLE_ARM64_WINE")
# Every step runs through qemu, and the first start of a program in a new prefix is slow.
BOX_WAIT_MS = 120_000


def usage_lines():
    """The English usage text's entries, as the string table holds them."""
    text = (ROOT / "res" / "lang" / "en-US.rc").read_text(encoding="utf-8")
    entries = re.findall(r'(IDS_USAGE_\w+),\s*"((?:[^"\\]|\\.)*)"', text)
    assert entries, "no usage entries in res/lang/en-US.rc"
    escapes = {"n": "\n", "t": "\t", "\\": "\\", '"': '"'}
    return {name: re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(0)), value) for name, value in entries}


@unittest.skipUnless(WINE, "runs inside tools/arm64-wine-session")
class UnderArm64Wine(unittest.TestCase):
    def test_help_shows_the_whole_usage_text(self):
        vantle = subprocess.Popen([WINE, str(BUILD / "Vantle.exe"), "--help"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
        try:
            reader = subprocess.run([WINE, str(BUILD / "box_text.exe"), "Vantle", str(BOX_WAIT_MS)],
                                    capture_output=True, text=True, timeout=BOX_WAIT_MS / 1000 + 60)
            self.assertEqual(reader.returncode, 0, f"no usage box: {reader.stderr.strip()}; "
                                                   f"Vantle: {vantle.poll()}")
            shown = reader.stdout.replace("\r\n", "\n")
            for name, line in usage_lines().items():
                with self.subTest(name):
                    # %1 stands for text the program fills in: each part around it is shown, in order.
                    self.assertRegex(shown, "(?s:.*)".join(map(re.escape, line.split("%1"))))
            self.assertEqual(vantle.wait(60), 0, "Vantle --help ends with 0 once its box is closed")
        finally:
            if vantle.poll() is None:
                vantle.kill()
                vantle.wait(10)


if __name__ == "__main__":
    unittest.main(verbosity=2)
