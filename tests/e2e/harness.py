"""End-to-end harness: the real Vantle.exe under Wine and Xvfb, driven by real key
presses and clicks from xdotool, with the tests' own fixture programs around it.

Runs inside tools/wine-session, which provides DISPLAY and WINEPREFIX. Every wait is
bounded; every process a test starts is ended by that test.
"""
import contextlib
import functools
import os
import queue
import signal
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path

BUILD = Path(os.environ.get("VANTLE_BUILD_DIR", Path(__file__).resolve().parents[2] / "build" / "windows"))
VANTLE = BUILD / "Vantle.exe"
# The stand-in palette under the image name of today's palette (palette.cpp, --today).
TODAYS_PALETTE = BUILD / "Microsoft.CmdPal.UI.exe"
# No install dialogs, and no menu files written into the home folder for the shortcuts the
# installer tests make.
WINE_ENV = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
PREFIX = Path(os.environ.get("WINEPREFIX", "/nonexistent"))
HANDLER_LOG = PREFIX / "drive_c" / "vantle-e2e" / "handler.log"
HANDLER_LOG_WINDOWS = r"C:\vantle-e2e\handler.log"
TRAY_CALLBACK = 0x0401
WM_CLOSE, WM_QUERYENDSESSION, WM_ENDSESSION = 0x0010, 0x0011, 0x0016
VK_SHIFT, VK_LWIN, VK_S, VK_MASK = 0x10, 0x5B, 0x53, 0xE8
WM_PALETTE_REQUEST = 0x0464
CHORD = ["keydown", "super", "keydown", "s", "keyup", "s", "keyup", "super"]  # Windows+S for xdotool
PAIR = ["tray 0 0x0201", "tray 0 0x0202"]  # one emulated click, as the palette logs it


def wine_path(path):
    return "Z:" + str(path).replace("/", "\\")


def wait_for(condition, timeout, what, interval=0.05):
    """Polls condition until it returns a true value, for at most timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def holds_for(condition, duration, interval=0.05):
    """True when condition stays true for the whole duration."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(interval)
    return condition()


def settled(read, quiet=1.0, timeout=120):
    """Waits until read() has stopped changing for quiet seconds; returns its last value."""
    deadline = time.monotonic() + timeout
    last = read()
    while True:
        if holds_for(lambda: read() == last, quiet):
            return last
        if time.monotonic() > deadline:
            raise AssertionError(f"still changing after {timeout} s")
        last = read()


def run(*args, timeout=30, check=True):
    result = subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=WINE_ENV)
    if check and result.returncode != 0:
        raise AssertionError(f"{args} failed with {result.returncode}: {result.stderr.strip()}")
    return result


def wine(*args, **kwargs):
    return run("wine", *map(str, args), **kwargs)


def start(*args, env=None):
    return subprocess.Popen(["wine", *map(str, args)], env=env or WINE_ENV, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def poke(*args, check=True):
    return wine(BUILD / "fixture_poke.exe", *args, check=check)


def foreground_title():
    """The title of Wine's foreground window; None when the asking process itself did not
    run through, which under a busy Wine server happens now and then: a condition waited
    for is then not met yet, and is asked again."""
    result = poke("foreground", check=False)
    return result.stdout.strip() if result.returncode == 0 else None


def foreground_window():
    """The handle of Wine's foreground window; 0 when the asking process did not run through."""
    result = poke("foreground-window", check=False)
    return int(result.stdout.strip() or 0) if result.returncode == 0 else 0


# Wine's loader lingers about two seconds after a Windows process has ended.
WINE_EXIT_SLACK = 3


def main_windows():
    """How many Vantle main windows exist."""
    return int(poke("count", "TMainForm", "Vantle").stdout.strip())


def count_windows(class_name, title="-"):
    """How many top-level windows of the class (and title) exist."""
    return int(poke("count", class_name, title).stdout.strip())


def find_window(class_name="-", title="-"):
    result = poke("find", class_name, title, check=False)
    return int(result.stdout.strip() or 0) if result.returncode == 0 else 0


def send(window, message, wparam=0, lparam=0):
    result = poke("send", window, hex(message), wparam, lparam, check=False)
    return int(result.stdout.strip()) if result.returncode == 0 else None


def post(window, message, wparam=0, lparam=0):
    return poke("post", window, hex(message), wparam, lparam, check=False).returncode == 0


def post_all(*messages):
    """Posts (window, message, wparam, lparam) tuples back to back from one process, so
    they reach a queue together; a message may be a registered message's name."""
    return poke("post", *(part for message in messages for part in message), check=False).returncode == 0


def xdotool(*args, check=True):
    return run("xdotool", *map(str, args), check=check, timeout=20)


def visible_windows(*query):
    result = xdotool("search", "--onlyvisible", *query, check=False)
    return [int(w) for w in result.stdout.split()]


def tray_window():
    windows = visible_windows("--name", "^Wine System Tray$")
    return windows[0] if windows else 0


def click_tray(button):
    """Clicks the first icon of the tray; only Vantle puts one there in these tests."""
    tray = wait_for(tray_window, 10, "the tray icon")
    xdotool("mousemove", "--window", tray, 10, 10, "click", button)


def geometry(window):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).stdout.split():
        key, _, value = line.partition("=")
        values[key] = int(value)
    return values


def register_url_handler(scheme, command=None):
    """Makes the prefix start the handler fixture for scheme, logging into HANDLER_LOG, or
    the command given ("%1" stands for the address)."""
    HANDLER_LOG.parent.mkdir(parents=True, exist_ok=True)
    command = command or f'"{wine_path(BUILD / "fixture_handler.exe")}" "{HANDLER_LOG_WINDOWS}" "%1"'
    key = rf"HKEY_CLASSES_ROOT\{scheme}"
    reg = tempfile.NamedTemporaryFile("w", suffix=".reg", delete=False, encoding="utf-16")
    with reg:
        def quote(text):
            return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'
        reg.write("Windows Registry Editor Version 5.00\r\n\r\n")
        reg.write(f"[{key}]\r\n@={quote('URL:' + scheme)}\r\n\"URL Protocol\"=\"\"\r\n\r\n")
        reg.write(f"[{key}\\shell\\open\\command]\r\n@={quote(command)}\r\n\r\n")
    try:
        wine("regedit", "/S", wine_path(reg.name))
    finally:
        os.unlink(reg.name)


def handler_calls():
    if not HANDLER_LOG.exists():
        return []
    return [line.split("\t") for line in HANDLER_LOG.read_text().splitlines() if line]


# Where Wine keeps the logon tasks of Vantle's Task Scheduler folder: one file a user.
LOGON_TASK_FOLDER = PREFIX / "drive_c" / "windows" / "system32" / "tasks" / "Vantle"


def logon_tasks():
    """The users' logon tasks Vantle's folder holds."""
    return sorted(LOGON_TASK_FOLDER.glob("Start at logon for *")) if LOGON_TASK_FOLDER.is_dir() else []


def remove_logon_tasks():
    """Removes every task of Vantle's folder, and the folder, as the tests leave a prefix."""
    for task in logon_tasks():
        run("wine", "schtasks", "/delete", "/tn", f"\\Vantle\\{task.name}", "/f", check=False)
    wait_for(lambda: not logon_tasks(), 10, "the logon tasks to go")
    if LOGON_TASK_FOLDER.is_dir():
        LOGON_TASK_FOLDER.rmdir()


def clicks(palette):
    """The tray reports a palette stand-in has been posted, in order."""
    return [line for line in palette.log.lines() if line.startswith("tray")]


def focus(x_window):
    xdotool("windowfocus", "--sync", x_window)
    xdotool("mousemove", "--window", x_window, 50, 50, "click", 1)


def bring_forward(fixture, title=None):
    """Gives a fixture's window the X focus and makes it Wine's foreground window, where
    typed keys go. Wine drops the keys while the two differ, as after an activation."""
    if title:
        fixture.title = title
        fixture.x_window = wait_for(lambda: visible_windows("--name", f"^{title}$"), 10, f"the window {title}")[0]
    before = fixture.log.count("active")
    focus(fixture.x_window)
    wait_for(lambda: fixture.log.count("active") > before or foreground_title() == fixture.title,
             10, f"{fixture.title} to become active")


def shell_processes():
    """Host process ids of this prefix's desktop shell, explorer.exe."""
    marker = f"WINEPREFIX={PREFIX}".encode()
    found = []
    for pid in (p for p in os.listdir("/proc") if p.isdigit()):
        try:
            command = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0]
            if not command.lower().endswith(b"explorer.exe"):
                continue
            if marker in Path(f"/proc/{pid}/environ").read_bytes().split(b"\0"):
                found.append(int(pid))
        except OSError:
            continue
    return found


@contextlib.contextmanager
def stopped_processes(*pids):
    """The host processes stopped for the body and continued at its end, whatever happened.
    What is posted to a stopped program's windows waits in its queue, in order."""
    try:
        for pid in pids:
            os.kill(pid, signal.SIGSTOP)
        yield
    finally:
        for pid in pids:
            os.kill(pid, signal.SIGCONT)


@contextlib.contextmanager
def stopped_shell():
    """The desktop shell stopped for the body: every call into it hangs until the end."""
    pids = shell_processes()
    if not pids:
        raise AssertionError("no desktop shell runs in this prefix")
    with stopped_processes(*pids):
        yield


@functools.cache
def last_icon_cost():
    """Seconds Wine's shell takes to remove the only icon of its tray.

    It hides the emptied tray window and, with no window manager on the display, waits
    about two seconds for an acknowledgement that never comes. Measured once per run,
    with the tray empty, so the bounds that contain an icon's removal can allow for it.
    """
    wait_for(lambda: not tray_window(), 10, "an empty tray")
    return int(poke("last-icon-cost").stdout.strip()) / 1000


class WindowWatcher:
    """A poke process that reports the moment a window stops existing."""

    def __init__(self, window):
        self.process = subprocess.Popen(["wine", str(BUILD / "fixture_poke.exe"), "watch-gone", str(window), "60000"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=WINE_ENV)
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(line.strip()) for line in self.process.stdout],
                         daemon=True).start()
        if self.next_line(20) != "watching":
            raise AssertionError("the window watcher did not start")

    def next_line(self, timeout):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            return None


class LogReader:
    def __init__(self, path):
        self.path = Path(path)

    def timed_lines(self):
        """(text, milliseconds) of each line; the time is None unless the log is timed."""
        raw = self.path.read_text().splitlines() if self.path.exists() else []
        return [(text, float(time) if time else None) for text, _, time in (line.partition(" @") for line in raw)]

    def lines(self):
        return [text for text, _ in self.timed_lines()]

    def count(self, line):
        return self.lines().count(line)


class Fixture:
    """A fixture program with a log of its own; path, when given, is a copy of it to run."""

    def __init__(self, exe, *args, log_dir, path=None):
        # A fixture with a keyboard hook must end through its window (see probe.cpp).
        self.close_first = "--hook" in args
        self.log = LogReader(Path(log_dir) / f"{exe}.{time.monotonic_ns()}.log")
        self.process = start(path or BUILD / f"fixture_{exe}.exe", wine_path(self.log.path), *args)
        ready = wait_for(lambda: [l for l in self.log.lines() if l.startswith("ready")], 20, f"{exe} to start")
        parts = ready[0].split()
        self.window = int(parts[1]) if len(parts) > 1 else 0

    def stop(self):
        if self.process.poll() is None and self.close_first and self.window:
            post(self.window, WM_CLOSE)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                pass
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)


class VantleTestCase(unittest.TestCase):
    """Starts nothing by itself; gives each test a log folder and ends what it started."""

    def setUp(self):
        last_icon_cost()  # measured while the tray is still empty
        self.log_dir = tempfile.mkdtemp(prefix="vantle-e2e-", dir=os.environ.get("VANTLE_SESSION_DIR"))
        self.fixtures = []
        self.vantles = []

    def tearDown(self):
        for process in self.vantles:
            if process.poll() is None:
                window = find_window("TMainForm", "Vantle")
                if window:
                    post(window, WM_CLOSE)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(10)
        for fixture in self.fixtures:
            fixture.stop()
        wait_for(lambda: not tray_window(), 10, "the tray icon to go with the program")

    def start_vantle(self, exe=VANTLE, wait_icon=True, env=None):
        process = start(exe, env=env)
        self.vantles.append(process)
        self.vantle_exe = Path(exe).name.lower()  # the X class of its menu
        if wait_icon:
            self.wait_for_icon(process)
            self.main_window = wait_for(lambda: find_window("TMainForm", "Vantle"), 10, "Vantle's main window")
        return process

    def wait_for_icon(self, process, timeout=40):
        """Waits for the tray icon of the Vantle that process runs; a wait that fails says
        why: the process ended (with its exit code), or it still runs, with or without a
        main window."""
        deadline = time.monotonic() + timeout
        while not tray_window():
            code = process.poll()
            if code is not None:
                raise AssertionError(f"Vantle ended with exit code {code} and gave no tray icon")
            if time.monotonic() > deadline:
                window = "with its main window" if find_window("TMainForm", "Vantle") else "without a window"
                raise AssertionError(f"timed out after {timeout} s waiting for Vantle's tray icon: "
                                     f"it still runs, {window}")
            time.sleep(0.05)

    def assert_ends_as_second(self, exe=VANTLE):
        """A launch of exe while Vantle runs ends at once with 0 and leaves one main window."""
        second = start(exe)
        try:
            self.assertEqual(second.wait(2 + WINE_EXIT_SLACK), 0)
        finally:
            if second.poll() is None:
                second.kill()
        self.assertEqual(main_windows(), 1, "the second launch made no window")

    def fixture(self, exe, *args, path=None):
        fixture = Fixture(exe, *args, log_dir=self.log_dir, path=path)
        self.fixtures.append(fixture)
        return fixture

    def probe(self, *args, path=None):
        """A visible window that has the X focus and is Wine's foreground window; path, when
        given, is a copy of the probe under another name."""
        probe = self.fixture("probe", *args, path=path)
        self.bring_forward(probe, "Vantle Probe")
        return probe

    def bring_forward(self, fixture, title=None):
        bring_forward(fixture, title)

    @contextlib.contextmanager
    def ends_within(self, process, code, within):
        """The program's main window is gone within the bound after the body, and the
        program exits with code.

        One long-lived watcher sees the window go, so the bound holds Vantle's own shutdown
        and not the start-up of a Wine process per look. The bound also allows what Wine
        charges for removing the last icon of its tray, which Vantle's icon is here. Wine's
        loader lingers about two seconds after a Windows process ends, so the exit code is
        read after that.
        """
        watcher = WindowWatcher(self.main_window)
        yield
        began = time.monotonic()
        self.assertEqual(watcher.next_line(within + 10), "gone", "Vantle's main window did not go")
        allowed = within + last_icon_cost()
        self.assertLessEqual(time.monotonic() - began, allowed, "Vantle's main window went too late")
        try:
            self.assertEqual(process.wait(10), code)
        except subprocess.TimeoutExpired:
            self.fail("Vantle's process did not end")

    def choose_menu_item(self, caption, then=None):
        """Right-clicks the tray icon and clicks one item of the menu that pops up; with
        then, clicks that item of the submenu the first one opens."""
        # A box of Vantle's that is up has the menu's X class too: the menu is the new window.
        before = set(visible_windows("--class", f"^{self.vantle_exe}$"))
        click_tray(3)
        menu = wait_for(lambda: [w for w in visible_windows("--class", f"^{self.vantle_exe}$") if w not in before],
                        10, "the tray menu")[0]
        g = geometry(menu)
        # Rows of Wine's default menu font, 17 pixels each; a thin separator before Exit.
        y = g["HEIGHT"] - 10 if caption == "Exit" else 10 + MENU_ROW * MENU_ROWS.index(caption)
        xdotool("mousemove", g["X"] + 20, g["Y"] + y, "click", 1)
        if then is None:
            return
        submenu = wait_for(lambda: [w for w in visible_windows("--class", f"^{self.vantle_exe}$")
                                    if w != menu and w not in before], 10, f"the submenu of {caption}")[0]
        s = geometry(submenu)
        # The last row of a submenu, after a separator, is found from its bottom.
        rows = SUBMENU_ROWS[caption]
        y = s["HEIGHT"] - 10 if then == rows[-1] else 10 + MENU_ROW * rows.index(then)
        xdotool("mousemove", s["X"] + 20, s["Y"] + y, "click", 1)


MENU_ROW = 17
MENU_ROWS = ["Open the Command Palette", "Support", "Visit website", "Start at logon", "Shortcut", "Pause"]
SUBMENU_ROWS = {"Shortcut": ["Windows+S", "Windows+Space", "Windows+R", "Windows+Q", "Alt+Space", "Copilot key",
                             "Windows key alone", "other",
                             "Leave the shortcut to full-screen programs (three quick presses still take it)"]}
