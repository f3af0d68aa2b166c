"""Vantle against its floor: decision cost, size, memory, start-up, typing overhead and
the input stall of a launch. Run by `make bench` inside a private Wine session.

Every figure is a ratio to a floor measured in the same run, the two alternating, and
the median of the runs, so that the machine's noise cancels. Prints a Markdown table
and writes it to build/bench/results.md. Names given as arguments (decision, size,
startup, memory, typing, stall, menu, click, summon, clang, arm64) measure only those figures. The tray menu's floor
is Vantle built without its Start at logon item.
"""
import contextlib
import json
import os
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
BENCH = ROOT / "build" / "bench-windows"
os.environ.setdefault("VANTLE_BUILD_DIR", str(BENCH))
sys.path.insert(0, str(ROOT / "tests" / "e2e"))  # the end-to-end tests' Wine helpers

from harness import (CHORD, TODAYS_PALETTE, WM_CLOSE, Fixture, bring_forward, clicks, find_window, post,  # noqa: E402
                     register_url_handler, run, settled, start, stopped_shell, tray_window, visible_windows, wait_for,
                     xdotool)
from link_map import sizes as link_map_sizes, table as link_map_table  # noqa: E402

RUNS = int(os.environ.get("VANTLE_BENCH_RUNS", "5"))
KIB = 1024


class Program:
    """A running Windows program with a tray icon: Vantle or the floor."""

    def __init__(self, exe, window_class, window_title, *args):
        self.exe, self.window_class, self.window_title, self.args = exe, window_class, window_title, args

    def start(self):
        """Starts it; returns the seconds until its tray icon is present."""
        wait_for(lambda: not tray_window(), 10, "an empty tray")
        began = time.monotonic()
        self.process = start(self.exe, *self.args)
        wait_for(tray_window, 30, f"the tray icon of {self.exe.name}", interval=0.002)
        elapsed = time.monotonic() - began
        self.window = wait_for(lambda: find_window(self.window_class, self.window_title), 10, "its window")
        return elapsed

    def stop(self):
        post(self.window, WM_CLOSE)
        try:
            self.process.wait(15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(10)
        wait_for(lambda: not tray_window(), 10, "the icon to go")

    def memory(self):
        """Resident and private memory in KiB, read from the Wine process on the host."""
        pid = self.host_pid()
        status = Path(f"/proc/{pid}/status").read_text()
        resident = int(next(line.split()[1] for line in status.splitlines() if line.startswith("VmRSS:")))
        rollup = Path(f"/proc/{pid}/smaps_rollup").read_text().splitlines()
        private = sum(int(line.split()[1]) for line in rollup if line.startswith(("Private_Clean:", "Private_Dirty:")))
        return resident, private

    def threads(self):
        """The threads of the Wine process on the host, Wine's own among them."""
        return len(os.listdir(f"/proc/{self.host_pid()}/task"))

    def host_pid(self):
        # Wine's loader runs the program in the process it was started as, named after it.
        for pid in [self.process.pid] + [int(p) for p in os.listdir("/proc") if p.isdigit()]:
            try:
                command = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0].decode(errors="replace")
            except OSError:
                continue
            if command.lower().endswith(self.exe.name.lower()):
                return pid
        raise AssertionError(f"no host process for {self.exe.name}")


VANTLE = Program(BENCH / "Vantle.exe", "TMainForm", "Vantle")
FLOOR = Program(BENCH / "VantleFloor.exe", "VantleFloor", "Vantle Floor")


def alternate(measure_a, measure_b, runs=RUNS):
    """Runs the two measures in turn, after one unrecorded warm-up of each."""
    measure_a(), measure_b()
    a, b = [], []
    for _ in range(runs):
        a.append(measure_a())
        b.append(measure_b())
    return a, b


class Session:
    """Fixture windows for the runs that type, with their logs in the session's folder."""

    def __init__(self):
        self.log_dir = os.environ.get("VANTLE_SESSION_DIR", "/tmp")

    def fixture(self, name, *args, title, path=None):
        fixture = Fixture(name, *args, log_dir=self.log_dir, path=path)
        bring_forward(fixture, title)
        return fixture


def key_downs(log, vk):
    return log.count(f"down {vk}")


# ---- the figures ----

def decision_cost():
    result = subprocess.run([str(ROOT / "build" / "bench" / "decision_bench"), "--benchmark_format=json",
                             f"--benchmark_repetitions={max(RUNS, 5) * 2}",
                             "--benchmark_enable_random_interleaving=true",
                             "--benchmark_report_aggregates_only=true"],
                            capture_output=True, text=True, check=True)
    medians = {b["run_name"]: b["real_time"] for b in json.loads(result.stdout)["benchmarks"]
               if b.get("aggregate_name") == "median"}
    floor = medians["Floor"]
    rows = []
    for name, label in (("OrdinaryKeyDown", "ordinary key-down"), ("OrdinaryKeyUp", "key-up"), ("Chord", "chord"),
                        ("OrdinaryKeyDownAltSpace", "ordinary key-down, Alt+Space chosen"),
                        ("ChordAltSpace", "chord, Alt+Space chosen"),
                        ("ChordCtrlAltK", "chord, Ctrl+Alt+K chosen"),
                        ("AltGrControlDown", "AltGr's left Ctrl, Ctrl+Alt+K chosen")):
        rows.append((f"Decision, {label} (ns)", medians[name], floor, "at most 2x"))
    return rows


def languages(folder, prefix=""):
    """The file with English alone, against the aim, and what the thirteen other languages'
    string tables add to it."""
    whole = (folder / "Vantle.exe").stat().st_size
    english = (folder / "VantleEnglishOnly.exe").stat().st_size
    return [(f"{prefix}size, whole file with English only (KiB)", english / KIB, None, "at most 360 KiB"),
            (f"{prefix}size, whole file with all 14 languages (KiB)", whole / KIB, None,
             f"the other 13 add {(whole - english) / KIB:.0f} KiB")]


def size():
    code = (BENCH / "VantleWithoutIcon.exe").stat().st_size
    floor = (BENCH / "VantleFloor.exe").stat().st_size
    return [("Size without the icon, English only (KiB)", code / KIB, floor / KIB, "at most 1.25x"),
            *((name[0].upper() + name[1:], *rest) for name, *rest in languages(BENCH))]


def memory(session):
    """Memory after start and after the first chord, against the floor and against the floor
    with as many more threads as Vantle has then, each only waiting: under Wine a thread
    costs about a megabyte, whoever runs it. Then the growth over 1,000 chords more."""
    palette = session.fixture("palette", title="Command Palette")

    def vantle():
        VANTLE.start()
        time.sleep(2)  # start-up work finishes after the icon is shown
        started = VANTLE.memory() + (VANTLE.threads(),)
        before = len(clicks(palette))
        run("xdotool", *CHORD)
        wait_for(lambda: len(clicks(palette)) > before, 20, "the first chord to be handled")
        time.sleep(1)
        first = VANTLE.memory() + (VANTLE.threads(),)
        run("xdotool", *[part for _ in range(1000) for part in (*CHORD, "sleep", "0.01")], timeout=600)
        settled(lambda: len(clicks(palette)))
        time.sleep(1)
        later = VANTLE.memory()
        VANTLE.stop()
        return started, first, later

    def floor(program=FLOOR):
        program.start()
        time.sleep(2)
        figures = program.memory() + (program.threads(),)
        program.stop()
        return figures

    vantles, floors = alternate(vantle, floor)
    palette.stop()
    med = statistics.median
    floor_threads = med(f[2] for f in floors)
    rows = []
    # The thread that reads the logon state at start has ended by then; Wine keeps most of
    # what a thread cost after it ends, so the floor has one such too.
    ended = 1
    for when, index in (("after start", 0), ("after the first chord", 1)):
        resident, private = med(v[index][0] for v in vantles), med(v[index][1] for v in vantles)
        more = int(med(v[index][2] for v in vantles) - floor_threads)
        threaded = Program(FLOOR.exe, FLOOR.window_class, FLOOR.window_title, str(more), str(ended))
        with_threads = [floor(threaded) for _ in range(RUNS)]
        rows += [(f"Resident memory {when} (KiB)", resident, med(f[0] for f in floors), "at most 1.15x"),
                 (f"Private memory {when} (KiB)", private, med(f[1] for f in floors), "at most 1.4x"),
                 (f"Private memory {when}, floor with {more} more threads and {ended} ended (KiB)", private,
                  med(f[1] for f in with_threads), "at most 1.15x"),
                 (f"Resident memory {when}, the same floor (KiB)", resident, med(f[0] for f in with_threads),
                  "reference")]
    growth = med(v[2][1] - v[1][1] for v in vantles)
    rows.append(("Private memory growth over 1,000 chords after the first (KiB)", growth, None, "at most 64 KiB"))
    return rows


def start_up(vantle_program=VANTLE, floor_program=FLOOR, label="Start-up to tray icon (ms)", aim="at most 1.2x"):
    def measure(program):
        def once():
            elapsed = program.start()
            program.stop()
            return elapsed * 1000
        return once
    vantle, floor = alternate(measure(vantle_program), measure(floor_program), runs=max(RUNS, 7))
    return [(label, statistics.median(vantle), statistics.median(floor), aim)]


def languages_start_up():
    """The start-up with the fourteen languages' string tables against English alone: the
    loader reads a block of the table only when a text of it is asked for."""
    english = Program(BENCH / "VantleEnglishOnly.exe", "TMainForm", "Vantle")
    return start_up(VANTLE, english, "Start-up, 14 languages against English only (ms)", "within noise, at most 1.1x")


CLANG = ROOT / "build" / "bench-windows-clang"


def clang():
    """The file and the start-up of the clang build, against the floor built with clang."""
    if not (CLANG / "Vantle.exe").exists():
        print("no clang build in build/bench-windows-clang: its figures are left out", file=sys.stderr)
        return []
    floor = CLANG / "VantleFloor.exe"
    rows = [("clang: size without the icon, English only (KiB)",
             (CLANG / "VantleWithoutIcon.exe").stat().st_size / KIB, floor.stat().st_size / KIB, "at most 1.25x"),
            *languages(CLANG, "clang: ")]
    return rows + start_up(Program(CLANG / "Vantle.exe", "TMainForm", "Vantle"),
                           Program(floor, "VantleFloor", "Vantle Floor"), "clang: start-up to tray icon (ms)")


ARM64 = ROOT / "build" / "arm64"


def arm64():
    """The ARM64 file beside the x64 one, whole and its code alone. Only sizes: its speed,
    memory and start-up under qemu and emulated Wine would say nothing of an ARM64 PC."""
    if not (ARM64 / "Vantle.exe").exists():
        print("no ARM64 build in build/arm64 (make arm64): its figures are left out", file=sys.stderr)
        return []
    sys.path.insert(0, str(ROOT / "tests" / "arm64"))
    import pe

    def code(path):
        return sum(section.raw_size for section in pe.read(path).sections if section.executable)

    arm, x64 = ARM64 / "Vantle.exe", BENCH / "Vantle.exe"
    unmeasured = "speed, memory and start-up: not measurable here (qemu), only on an ARM64 PC"
    return [("ARM64 (zig, clang 16, libc++): whole file, against x64's (KiB)", arm.stat().st_size / KIB,
             x64.stat().st_size / KIB, unmeasured),
            ("ARM64: code sections, against x64's (KiB)", code(arm) / KIB, code(x64) / KIB, "AArch64 code is "
             "fixed-width, 4 bytes an instruction")]


class HookOnly:
    """The bare pass-through hook, which has a window but no tray icon."""

    exe = BENCH / "VantlePassThroughHook.exe"

    def start(self):
        self.process = start(self.exe)
        self.window = wait_for(lambda: find_window("VantlePassThroughHook", "-"), 30, "the bare hook's window")

    def stop(self):
        post(self.window, WM_CLOSE)
        self.process.wait(15)


def typing(session):
    probe = session.fixture("probe", title="Vantle Probe")
    keys = 2000

    def measure(program):
        def once():
            if program:
                program.start()
            bring_forward(probe)
            before = key_downs(probe.log, 65)
            began = time.monotonic()
            run("xdotool", "key", "--delay", "0", *["a"] * keys, timeout=600)
            wait_for(lambda: key_downs(probe.log, 65) >= before + keys, 120, "every keystroke at the probe",
                     interval=0.005)
            elapsed = time.monotonic() - began
            if program:
                program.stop()
            return elapsed * 1000
        return once

    vantle, floor = alternate(measure(VANTLE), measure(None))
    hook, hook_floor = alternate(measure(HookOnly()), measure(None))
    probe.stop()
    return [(f"Typing {keys:,} keystrokes (ms)", statistics.median(vantle), statistics.median(floor),
             "at most 1.05x"),
            (f"Typing {keys:,} keystrokes with a bare pass-through hook (ms)", statistics.median(hook),
             statistics.median(hook_floor), "reference")]


def launch_stall(session):
    """The longest gap between keystrokes typed across a launch, with the shell answering
    and with the shell stopped, so the launch waits on it the whole time."""
    register_url_handler("x-cmdpal")
    probe = session.fixture("probe", "--timed", title="Vantle Probe")
    keys, delay_ms = 150, 10

    def measure(with_vantle, hung):
        def once():
            if with_vantle:
                VANTLE.start()
            bring_forward(probe)
            start_line = len(probe.log.lines())
            with stopped_shell() if hung else contextlib.nullcontext():
                typist = threading.Thread(target=lambda: xdotool("key", "--delay", delay_ms, *["a"] * keys))
                typist.start()
                time.sleep(0.5)
                xdotool(*CHORD)  # with no palette running, Vantle asks the shell to start it
                typist.join()
                typed = lambda: [t for text, t in probe.log.timed_lines()[start_line:]  # noqa: E731
                                 if text == "down 65"]
                times = wait_for(lambda: len(typed()) >= keys and typed(), 30, "the keystrokes at the probe")
            if with_vantle:
                VANTLE.stop()
            return max(b - a for a, b in zip(times, times[1:]))
        return once

    rows = []
    for hung, label in ((False, "across a launch"), (True, "across a launch with the shell hung")):
        vantle, floor = alternate(measure(True, hung), measure(False, hung))
        rows.append((f"Longest gap between keystrokes {delay_ms} ms apart, {label} (ms)",
                     statistics.median(vantle), statistics.median(floor), "at most 1.2x"))
    probe.stop()
    return rows


def menu_open(session):
    """Right-click on the tray icon to the menu on screen, for the first open after the
    start and for later ones, against the same program without the Start at logon item."""
    without_item = Program(BENCH / "VantleWithoutLogonItem.exe", "TMainForm", "Vantle")

    def open_menu(program):
        menu_class = f"^{program.exe.name.lower()}$"
        tray = wait_for(tray_window, 10, "the tray icon")
        began = time.monotonic()
        xdotool("mousemove", "--window", tray, 10, 10, "click", 3)
        wait_for(lambda: visible_windows("--class", menu_class), 10, "the menu", interval=0.002)
        elapsed = time.monotonic() - began
        xdotool("key", "Escape")
        wait_for(lambda: not visible_windows("--class", menu_class), 10, "the menu to close")
        return elapsed * 1000

    def measure(program):
        def once():
            program.start()
            first = open_menu(program)
            later = statistics.median(open_menu(program) for _ in range(3))
            program.stop()
            return first, later
        return once

    vantle, floor = alternate(measure(VANTLE), measure(without_item))
    median = lambda runs, i: statistics.median(run[i] for run in runs)  # noqa: E731
    return [("Tray menu open, first after start (ms)", median(vantle, 0), median(floor, 0), "at most 1.2x"),
            ("Tray menu open, later (ms)", median(vantle, 1), median(floor, 1), "at most 1.2x")]


def chord_delays(session, floor_program, open_palette, one_chord, chords=12):
    """Runs Vantle and the floor in turn, each with a palette (open_palette()) and the probe,
    whose hook runs first, and presses the chord chords times; one_chord(palette, probe)
    presses it once and returns that delay. Returns the runs' medians, Vantle's and the floor's."""
    def measure(program):
        def once():
            if program is VANTLE:
                VANTLE.start()
            else:
                program.process = start(program.exe, *program.args)
                program.window = wait_for(lambda: find_window(program.window_class, program.window_title), 30,
                                          "the floor's window")
            palette = open_palette()
            probe = session.fixture("probe", "--timed", "--hook", title="Vantle Probe")  # its hook runs first
            delays = [one_chord(palette, probe) for _ in range(chords)]
            probe.stop()
            palette.stop()
            if program is VANTLE:
                VANTLE.stop()
            else:
                post(program.window, WM_CLOSE)
                program.process.wait(15)
            return statistics.median(delays)
        return once

    return alternate(measure(VANTLE), measure(floor_program))


def chord_to_click(session):
    """From the S key-down of Windows+S, as a hook installed after Vantle's sees it, to
    the first click reaching a running palette, both on the performance counter; against
    a bare hook that finds the palette and posts the click pair itself."""
    def one_chord(palette, probe):
        bring_forward(probe)
        downs, pairs = len(probe.log.timed_lines()), len(clicks(palette))
        xdotool(*CHORD)
        wait_for(lambda: len(clicks(palette)) >= pairs + 2, 10, "the click pair")
        pressed = [t for text, t in probe.log.timed_lines()[downs:] if text == "hook down 83"][0]
        clicked = [t for text, t in palette.log.timed_lines() if text.startswith("tray")][pairs]
        return clicked - pressed

    floor_program = Program(BENCH / "VantleChordFloor.exe", "VantleChordFloor", "Vantle Chord Floor")
    vantle, floor = chord_delays(session, floor_program,
                                 lambda: session.fixture("palette", "--timed", title="Command Palette"), one_chord)
    return [("Chord to click, S key-down to the palette's first click (ms)", statistics.median(vantle),
             statistics.median(floor), "at most 2x")]


def hidden(palette):
    """Whether today's stand-in palette is out of sight: hidden since it was last shown."""
    states = [line for line in palette.log.lines() if line == "hidden" or line.startswith("shown")]
    return not states or states[-1] == "hidden"


def chord_to_summon(session):
    """From the S key-down of Windows+S, as a hook installed after Vantle's sees it, to
    today's palette taking its show event, both on the performance counter; against a bare
    hook that sets the event itself."""
    def one_chord(palette, probe):
        bring_forward(probe)  # the palette hides itself, so the chord brings it up again
        wait_for(lambda: hidden(palette), 10, "the palette to hide")
        downs, events = len(probe.log.timed_lines()), palette.log.count("show event")
        xdotool(*CHORD)
        wait_for(lambda: palette.log.count("show event") > events, 10, "the show event")
        pressed = [t for text, t in probe.log.timed_lines()[downs:] if text == "hook down 83"][0]
        received = [t for text, t in palette.log.timed_lines() if text == "show event"][events]
        return received - pressed

    floor_program = Program(BENCH / "VantleChordFloor.exe", "VantleChordFloor", "Vantle Chord Floor", "--summon")
    # Hidden, as today's palette waits; it is never brought forward before a chord.
    def todays():
        return Fixture("palette", "--today", "--timed", log_dir=session.log_dir, path=TODAYS_PALETTE)

    vantle, floor = chord_delays(session, floor_program, todays, one_chord)
    return [("Chord to summon, S key-down to today's palette taking its show event (ms)", statistics.median(vantle),
             statistics.median(floor), "at most 1.25x")]


def table(rows):
    lines = ["| Figure | Vantle | Floor | Ratio | Aim |", "|---|---:|---:|---:|---|"]
    for name, value, floor, aim in rows:
        ratio = f"{value / floor:.2f}x" if floor else "-"
        lines.append(f"| {name} | {value:,.1f} | {'-' if floor is None else f'{floor:,.1f}'} | {ratio} | {aim} |")
    return "\n".join(lines)


FIGURES = {
    "decision": lambda session: decision_cost(),
    "size": lambda session: size(),
    "startup": lambda session: start_up(),
    "languages": lambda session: languages_start_up(),
    "memory": memory,
    "typing": typing,
    "stall": launch_stall,
    "menu": menu_open,
    "click": chord_to_click,
    "summon": chord_to_summon,
    "clang": lambda session: clang(),
    "arm64": lambda session: arm64(),
}


def main(names):
    """Measures the figures named, or all of them."""
    session = Session()
    rows = [row for name in (names or FIGURES) for row in FIGURES[name](session)]
    report = table(rows)
    link_map = BENCH / "VantleWithoutIcon.map"
    if "size" in (names or FIGURES) and link_map.exists():
        report += "\n\nWhere the bytes of the file without its icon go, from the linker's map:\n\n"
        report += link_map_table(link_map_sizes(link_map))
    print(report)
    out = ROOT / "build" / "bench" / "results.md"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(f"Median of {RUNS} alternating runs each, {time.strftime('%Y-%m-%d')}.\n\n{report}\n")
    print(f"\nwritten to {out.relative_to(ROOT)}")


if __name__ == "__main__":
    main(sys.argv[1:])
