"""Static checks of the ARM64 Vantle.exe: what Windows 11 on ARM64 reads from the file
before it runs a line of it. The x64 build of the same commit is the reference for the
resources, which must not differ between the two."""

import os
import re
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pe

ROOT = Path(__file__).resolve().parents[2]
ARM64_EXE = Path(os.environ.get("VANTLE_ARM64_EXE", ROOT / "build/arm64/Vantle.exe"))
X64_EXE = Path(os.environ.get("VANTLE_X64_EXE", ROOT / "build/windows/Vantle.exe"))

# DLLs in System32 of every Windows 11 on ARM64 as native ARM64 files, that a program of
# this kind may import from; anything else (a C++ runtime DLL, a DLL of the build
# machine's) would be missing on the user's PC or be the wrong architecture.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "dwmapi.dll", "gdi32.dll", "imm32.dll",
    "kernel32.dll", "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll", "shcore.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll",
    "wtsapi32.dll",
}

# Words of the code section that are no AArch64 instruction: x64 code read as AArch64
# is mostly such words (about two in three for the x64 build), compiled AArch64 code
# none, bar the odd constant placed between functions.
MAX_UNDECODABLE_SHARE = 0.005


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Vantle VERSION (\d+\.\d+\.\d+)", text).group(1)


def undecodable_words(code):
    """How many of the code's 32-bit words llvm-mc cannot read as an AArch64 instruction."""
    lines = "\n".join(" ".join(f"0x{byte:02x}" for byte in code[i:i + 4]) for i in range(0, len(code) - 3, 4))
    result = subprocess.run(["llvm-mc-14", "--disassemble", "-triple=aarch64"], input=lines,
                            capture_output=True, text=True, check=False)
    return result.stderr.count("invalid instruction encoding")


class Arm64File(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for path in (ARM64_EXE, X64_EXE):
            if not path.is_file():
                raise AssertionError(f"{path} is missing: build it first (make arm64 exe)")
        cls.arm64 = pe.read(ARM64_EXE)
        cls.x64 = pe.read(X64_EXE)

    def test_machine_is_arm64_and_not_a_hybrid(self):
        self.assertEqual(self.arm64.machine, pe.MACHINE_ARM64,
                         f"machine {self.arm64.machine:#x}, not ARM64 (ARM64EC is {pe.MACHINE_ARM64EC:#x})")
        self.assertEqual(self.arm64.chpe_metadata(), 0, "the load configuration has hybrid (ARM64EC) metadata")

    def test_is_a_gui_program(self):
        self.assertEqual(self.arm64.subsystem, pe.SUBSYSTEM_WINDOWS_GUI,
                         f"subsystem {self.arm64.subsystem}: a console would open beside the tray icon")

    def test_imports_only_system_dlls(self):
        imported = self.arm64.imported_dlls() + self.arm64.delay_imported_dlls()
        self.assertTrue(imported, "no imports were read")
        foreign = sorted(name for name in imported if name.lower() not in SYSTEM_DLLS)
        self.assertEqual(foreign, [], f"imports DLLs that Windows on ARM64 does not have: {foreign}")
        self.assertEqual(sorted(name.lower() for name in imported),
                         sorted(name.lower() for name in self.x64.imported_dlls() + self.x64.delay_imported_dlls()),
                         "the two builds import different DLLs")

    def test_manifest_asks_for_elevation_for_any_architecture(self):
        manifests = self.arm64.resources(pe.RT_MANIFEST)
        self.assertEqual(len(manifests), 1, f"{len(manifests)} manifests")
        self.assertEqual(manifests, self.x64.resources(pe.RT_MANIFEST), "the manifest differs from the x64 build's")
        root = ElementTree.fromstring(manifests[0])
        v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
        identity = root.find(f"{v1}assemblyIdentity")
        self.assertEqual(identity.get("version"), project_version())
        self.assertIn(identity.get("processorArchitecture"), ("*", "arm64"))
        level = root.find(f"{v3}trustInfo/{v3}security/{v3}requestedPrivileges/{v3}requestedExecutionLevel")
        self.assertEqual(level.get("level"), "requireAdministrator")

    def test_version_resource_names_this_version(self):
        versions = self.arm64.resources(pe.RT_VERSION)
        self.assertEqual(len(versions), 1, f"{len(versions)} version resources")
        self.assertEqual(versions, self.x64.resources(pe.RT_VERSION), "the version resource differs from the x64 build's")
        block = versions[0]
        fixed = block.find(b"\xbd\x04\xef\xfe")
        self.assertGreater(fixed, 0, "no VS_FIXEDFILEINFO")
        major, minor, patch = (int(part) for part in project_version().split("."))
        file_ms, file_ls = (int.from_bytes(block[fixed + 8 + 4 * i:fixed + 12 + 4 * i], "little") for i in range(2))
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16), (major, minor, patch))
        self.assertIn(f"{project_version()}.0".encode("utf-16-le"), block)

    def test_code_is_aarch64_only(self):
        code_sections = [section for section in self.arm64.sections if section.executable]
        self.assertTrue(code_sections, "no executable section")
        self.assertIn(self.arm64.entry_section(), code_sections, "the entry point is outside the code")
        for section in code_sections:
            code = self.arm64.data[section.raw_offset:section.raw_offset + min(section.raw_size, section.virtual_size)]
            bad = undecodable_words(code)
            self.assertLessEqual(bad / (len(code) // 4), MAX_UNDECODABLE_SHARE,
                                 f"{section.name}: {bad} of {len(code) // 4} words are no AArch64 instruction")


if __name__ == "__main__":
    unittest.main()
