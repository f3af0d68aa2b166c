"""Run by test_desktop_gone.py in a Wine session of its own: the prefix's desktop shell is
ended for good here, which no later test could live with. Prints one line per finding."""
import os
import signal
import sys

from harness import (VANTLE, WM_CLOSE, WM_PALETTE_REQUEST, find_window, handler_calls, holds_for, post,
                     register_url_handler, shell_processes, start, tray_window, wait_for, HANDLER_LOG)

register_url_handler("x-cmdpal")
HANDLER_LOG.unlink(missing_ok=True)
vantle = start(VANTLE)
wait_for(tray_window, 40, "Vantle's tray icon")
window = wait_for(lambda: find_window("TMainForm", "Vantle"), 10, "Vantle's main window")
for pid in shell_processes():
    os.kill(pid, signal.SIGKILL)
wait_for(lambda: not shell_processes(), 10, "the desktop shell to be gone")
post(window, WM_PALETTE_REQUEST)  # no palette runs: Vantle would ask the shell to start it
# The request is asked again every second while the shell is gone: none may open it.
quiet = holds_for(lambda: not handler_calls() and vantle.poll() is None, 6.0)
print(f"opened while the shell was gone: {handler_calls() if not quiet else 'nothing'}")
post(window, WM_CLOSE)
try:
    print(f"exit code: {vantle.wait(15)}")
except Exception:  # noqa: BLE001
    vantle.kill()
    print("exit code: none")
sys.stdout.flush()
