"""With the desktop shell gone, Vantle opens nothing itself: whatever it would start must
run with the user's rights, and only the shell has them. The scenario ends the prefix's
shell for good, so it runs in a Wine session of its own (desktop_gone.py)."""
import os
import subprocess
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


class DesktopGone(unittest.TestCase):
    def test_a_launch_while_the_shell_is_gone_opens_nothing_with_vantles_rights(self):
        env = {k: v for k, v in os.environ.items() if k not in ("WINEPREFIX", "DISPLAY", "VANTLE_SESSION_DIR")}
        result = subprocess.run([str(ROOT / "tools" / "wine-session"), "python3", "desktop_gone.py"],
                                cwd=Path(__file__).parent, env=env, capture_output=True, text=True, timeout=240)
        self.assertIn("opened while the shell was gone: nothing", result.stdout, result.stdout + result.stderr)
        self.assertIn("exit code: 0", result.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
