"""Where the bytes of a program go, from the linker's map: the size of every input section
the file keeps, summed by where it came from (the C++ runtime, the exception machinery,
threads, printf, the rest of the C runtime, and each of the project's own modules).

    python3 bench/link_map.py build/bench-windows/bench/VantleWithoutIcon.map
"""
import collections
import re
import sys
from pathlib import Path

# Output sections that take room in the file; .bss and the like take none.
KEPT = {".text", ".data", ".rdata", ".pdata", ".xdata", ".idata", ".CRT", ".tls", ".rsrc", ".reloc"}
INPUT = re.compile(r"^\s+(\S+)?\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)\s+(\S.*)$")
OUTPUT = re.compile(r"^(\.\S+)\s+0x[0-9a-fA-F]+")
MEMBER = re.compile(r"^(.*?)([^/\\]+)\((.+)\)$")

PRINTF = re.compile(r"printf|pformat|dtoa|gdtoa|strtod|strtof|misc\.o|dmisc|gmisc|hexdig|smisc|ulp|sum\.o")
EXCEPTIONS = re.compile(r"^eh_|unwind|^cp-demangle|^vterminate|^pure\.o|^del_op|^new_op|^guard")


def origin(path):
    """The group a section's input file belongs to."""
    path = path.strip()
    member = MEMBER.match(path)
    archive, name = (member.group(2), member.group(3)) if member else (None, Path(path).name)
    if archive is None and (path == "dll stuff" or path.startswith("LONG ")):
        return "Linker's own (relocations, table ends)"
    if archive is None:
        if name.startswith("crt") or "mingw" in path:
            return "C runtime start-up (crt objects)"
        if name.endswith(".res") or name.endswith(".rc.obj") or ".rc." in name:
            return "Resources (version, manifest)"
        return f"Vantle: {Path(name).stem.replace('.cpp', '')}"
    if archive == "libstdc++.a":
        return "Exception machinery (libstdc++, libgcc_eh)" if EXCEPTIONS.search(name) else "C++ runtime (libstdc++)"
    if archive in ("libgcc_eh.a", "libgcc_s.a"):
        return "Exception machinery (libstdc++, libgcc_eh)"
    if archive == "libgcc.a":
        return "Compiler support (libgcc)"
    if archive.startswith("libwinpthread") or archive == "libpthread.a":
        return "Threads (winpthreads)"
    if archive == "libmingwex.a":
        return "printf and number conversion (mingwex)" if PRINTF.search(name) else "Other C runtime (mingwex, msvcrt)"
    if archive.startswith("libvantle_"):
        return f"Vantle: {Path(name).stem.replace('.cpp', '')}"
    if archive in ("libmsvcrt.a", "libmingw32.a", "libmoldname.a"):
        return "Other C runtime (mingwex, msvcrt)"
    return "Import tables of the system's DLLs"


def sizes(map_path):
    totals = collections.Counter()
    section = None
    for line in Path(map_path).read_text(errors="replace").splitlines():
        output = OUTPUT.match(line)
        if output:
            section = output.group(1)
            continue
        if section not in KEPT:
            continue
        # An input section whose name is too long takes a line of its own; its address,
        # size and file follow on the next, which INPUT reads without the name.
        match = INPUT.match(line)
        if not match or "*(" in line or "load address" in line:
            continue
        size = int(match.group(2), 16)
        if size:
            totals[origin(match.group(3))] += size
    return totals


def table(totals, smallest_module=2048):
    """The groups by size, then the project's modules, those under smallest_module bytes
    together."""
    whole = sum(totals.values())
    own = {name: size for name, size in totals.items() if name.startswith("Vantle: ")}
    rows = ["| Where from | KiB | Share |", "|---|---:|---:|"]

    def row(name, size):
        rows.append(f"| {name} | {size / 1024:.1f} | {100 * size / whole:.0f}% |")

    for name, size in sorted(totals.items(), key=lambda item: -item[1]):
        if name not in own:
            row(name, size)
    row("Vantle's own code, all modules", sum(own.values()))
    small = [size for size in own.values() if size < smallest_module]
    for name, size in sorted(own.items(), key=lambda item: -item[1]):
        if size >= smallest_module:
            row(name, size)
    row(f"Vantle: {len(small)} smaller modules", sum(small))
    rows.append(f"| All kept sections | {whole / 1024:.1f} | 100% |")
    return "\n".join(rows)


if __name__ == "__main__":
    if len(sys.argv) != 2 or not Path(sys.argv[1]).is_file():
        sys.exit("usage: link_map.py MAPFILE (the linker's map of a build)")
    print(table(sizes(sys.argv[1])))
