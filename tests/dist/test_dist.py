"""The release files of `make dist`, for x64 and ARM64: what the zips hold, the checksums, the manifests a
package manager reads, signing, and the MSI installed, upgraded and removed under Wine.

Runs inside tools/wine-session after `make dist`. The MSI tests build installers of their
own around VantleTrustingAnyFolder.exe, the test build that skips the check for a safe
place to start at logon from, because under Wine's made-up file security the release
build refuses every folder and the logon task could not be seen."""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from harness import (BUILD, PREFIX, WM_CLOSE, find_window, logon_tasks, post, remove_logon_tasks, run, start,
                     tray_window,  # noqa: E402
                     wait_for, wine, wine_path)

DIST = ROOT / "build" / "dist"
DIST_TOOL = ROOT / "tools" / "dist.py"
VERSION = re.search(r"project\(Vantle VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)
UPGRADE_CODE = "{6F1F1FF1-B483-4970-A428-71962E40C670}"
PROGRAM_FILES = PREFIX / "drive_c" / "Program Files" / "Vantle"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
# Wine's msiexec returns exit codes modulo 256: 3010 (restart required) comes back as 194.
MSI_SUCCESS = (0, 3010 % 256)
ERROR_INSTALL_PLATFORM_UNSUPPORTED = 1633 % 256
ARCHITECTURES = ("x64", "arm64")
ARM64_BUILD = ROOT / "build" / "arm64"


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def build_dist(out, *args, env=None):
    result = subprocess.run([sys.executable, str(DIST_TOOL), "--out", str(out), *map(str, args)],
                            capture_output=True, text=True, env=dict(os.environ, **(env or {})), timeout=300)
    return result


def manifest_values(path):
    """Every `Key: value` of a winget manifest, as lists by key, however indented."""
    values = {}
    for line in Path(path).read_text().splitlines():
        line = line.split(" #")[0] if not line.startswith("#") else ""
        match = re.fullmatch(r"\s*(?:-\s+)?([A-Za-z0-9]+):\s*(.*?)\s*", line)
        if match and match.group(2):
            values.setdefault(match.group(1), []).append(match.group(2).strip("'\""))
    return values


def msi_property(msi, name):
    table = subprocess.run(["msiinfo", "export", str(msi), "Property"], capture_output=True, text=True).stdout
    return next((value for key, _, value in (l.partition("\t") for l in table.splitlines()) if key == name), None)


def winget_problems(folder, msis):
    """What winget's validation would reject in the three manifests of one version."""
    problems = []
    files = {kind: folder / f"Tarn.Vantle{suffix}.yaml"
             for kind, suffix in (("version", ""), ("installer", ".installer"), ("defaultLocale", ".locale.en-US"))}
    manifests = {kind: manifest_values(path) if path.exists() else {} for kind, path in files.items()}
    for kind, values in manifests.items():
        if not values:
            problems.append(f"no {kind} manifest")
            continue
        for key, expected in (("PackageIdentifier", "Tarn.Vantle"), ("PackageVersion", folder.name),
                              ("ManifestVersion", "1.6.0"), ("ManifestType", kind)):
            if values.get(key) != [expected]:
                problems.append(f"{kind}: {key} is {values.get(key)}, not {expected}")
    installer = manifests["installer"]
    for key, pattern in (("InstallerType", "msi"), ("Scope", "machine"), ("MinimumOSVersion", r"10\.0\.17763\.0")):
        if not installer.get(key) or not all(re.fullmatch(pattern, v) for v in installer[key]):
            problems.append(f"installer: {key} is {installer.get(key)}")
    # One entry per architecture, in the same order in every key.
    if installer.get("Architecture") != list(msis):
        problems.append(f"installer: the architectures are {installer.get('Architecture')}, not {list(msis)}")
    for key, expected in (("InstallerUrl", [r"https://[^ ]+/" + re.escape(msi.name) for msi in msis.values()]),
                          ("InstallerSha256", [sha256(msi).upper() for msi in msis.values()])):
        found = installer.get(key, [])
        if len(found) != len(expected) or not all(re.fullmatch(e, v) for e, v in zip(expected, found)):
            problems.append(f"installer: {key} is {found}")
    products = [msi_property(msi, "ProductCode") for msi in msis.values()]
    if installer.get("ProductCode") != [code for product in products for code in (product, product)]:
        problems.append(f"installer: ProductCode is {installer.get('ProductCode')}, the MSIs' {products}")
    if len(set(products)) != len(products):
        problems.append("installer: two architectures share a product code")
    if installer.get("UpgradeCode") != [UPGRADE_CODE] * len(msis):
        problems.append(f"installer: UpgradeCode is {installer.get('UpgradeCode')}")
    locale = manifests["defaultLocale"]
    for key in ("PackageLocale", "Publisher", "PackageName", "License", "ShortDescription"):
        if not locale.get(key):
            problems.append(f"defaultLocale: no {key}")
    return problems


SCOOP_ARCHITECTURES = {"x64": "64bit", "arm64": "arm64"}


def scoop_problems(path, archives):
    manifest = json.loads(Path(path).read_text())
    problems = []
    if manifest.get("version") != VERSION:
        problems.append(f"version {manifest.get('version')}")
    if sorted(manifest.get("architecture", {})) != sorted(SCOOP_ARCHITECTURES[a] for a in archives):
        problems.append(f"architectures {sorted(manifest.get('architecture', {}))}")
    for name, archive in archives.items():
        arch = manifest.get("architecture", {}).get(SCOOP_ARCHITECTURES[name], {})
        if not re.fullmatch(r"https://[^ ]+/" + re.escape(archive.name), arch.get("url", "")):
            problems.append(f"{name}: url {arch.get('url')}")
        if arch.get("hash") != sha256(archive):
            problems.append(f"{name}: hash {arch.get('hash')}")
        rule = manifest.get("autoupdate", {}).get("architecture", {}).get(SCOOP_ARCHITECTURES[name], {})
        if rule.get("url", "").replace("$version", VERSION).rsplit("/", 1)[-1] != archive.name:
            problems.append(f"{name}: autoupdate url {rule.get('url')}")
        # Scoop applies the hash's regex to the whole SHA256SUMS at once, not line by
        # line, with $basename standing for the file's escaped name.
        regex = rule.get("hash", {}).get("regex", "")
        match = re.search(regex.replace("$basename", re.escape(archive.name)), (DIST / "SHA256SUMS").read_text())
        if not match or match.group(1) != sha256(archive):
            problems.append(f"{name}: the hash rule does not find the zip's hash in SHA256SUMS")
    if manifest.get("bin") != "Vantle.exe":
        problems.append("no bin")
    if ["Vantle.exe", "Vantle"] not in manifest.get("shortcuts", []):
        problems.append("no Start menu shortcut")
    if "SHA256SUMS" not in manifest.get("autoupdate", {}).get("architecture", {}).get("64bit", {}).get(
            "hash", {}).get("url", ""):
        problems.append("autoupdate does not read SHA256SUMS")
    if not manifest.get("checkver") or not manifest.get("notes"):
        problems.append("no checkver or notes")
    latest = DIST / "latest" / "SHA256SUMS"
    found = re.search(manifest.get("checkver", {}).get("regex", "^$"), latest.read_text()) if latest.exists() else None
    if not found or found.group(1) != VERSION:
        problems.append("checkver finds no version in the SHA256SUMS published as latest")
    return problems


class ReleaseFiles(unittest.TestCase):
    msi = DIST / f"Vantle-{VERSION}-x64.msi"
    archive = DIST / f"Vantle-{VERSION}-x64.zip"
    msis = {arch: DIST / f"Vantle-{VERSION}-{arch}.msi" for arch in ARCHITECTURES}
    archives = {arch: DIST / f"Vantle-{VERSION}-{arch}.zip" for arch in ARCHITECTURES}
    builds = {"x64": BUILD / "Vantle.exe", "arm64": ARM64_BUILD / "Vantle.exe"}

    def test_each_zip_holds_exactly_its_files(self):
        for arch, archive in self.archives.items():
            with self.subTest(arch), zipfile.ZipFile(archive) as z:
                self.assertEqual(sorted(z.namelist()), ["LICENSE.txt", "README.txt", "Vantle.exe"])
                self.assertEqual(hashlib.sha256(z.read("Vantle.exe")).hexdigest(), sha256(self.builds[arch]),
                                 "the release build of this architecture, unsigned here")
                self.assertIn(b"--start-at-logon on", z.read("README.txt"))
        self.assertNotEqual(sha256(self.builds["x64"]), sha256(self.builds["arm64"]), "two different builds")

    def test_the_checksums_match_the_files(self):
        lines = (DIST / "SHA256SUMS").read_text().splitlines()
        self.assertEqual(lines, [f"{sha256(f)}  {f.name}" for arch in ARCHITECTURES
                                 for f in (self.msis[arch], self.archives[arch])])

    def test_the_manifests_carry_the_hashes_versions_and_required_fields(self):
        folder = DIST / "manifests" / "winget" / "manifests" / "t" / "Tarn" / "Vantle" / VERSION
        self.assertEqual(winget_problems(folder, self.msis), [])
        self.assertEqual(scoop_problems(DIST / "manifests" / "scoop" / "vantle.json", self.archives), [])

    def test_what_a_package_manager_would_reject_is_caught(self):
        source = DIST / "manifests" / "winget" / "manifests" / "t" / "Tarn" / "Vantle" / VERSION
        for name, file, old, new in (
                ("wrong hash", "installer", "InstallerSha256: ", "InstallerSha256: 00"),
                ("missing version", "version", f"PackageVersion: {VERSION}\n", ""),
                ("plain http", "installer", "InstallerUrl: https://", "InstallerUrl: http://"),
                ("wrong architecture", "installer", "Architecture: x64", "Architecture: x86"),
                ("the ARM64 entry named x64", "installer", "Architecture: arm64", "Architecture: x64"),
                ("the ARM64 entry with the x64 file", "installer", "-arm64.msi", "-x64.msi"),
                ("wrong identifier", "defaultLocale", "PackageIdentifier: Tarn.Vantle", "PackageIdentifier: Tarn.Other"),
                ("no product code", "installer", "  ProductCode:", "  Product:")):
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                folder = Path(work) / VERSION
                shutil.copytree(source, folder)
                path = folder / {"version": "Tarn.Vantle.yaml", "installer": "Tarn.Vantle.installer.yaml",
                                 "defaultLocale": "Tarn.Vantle.locale.en-US.yaml"}[file]
                text = path.read_text()
                self.assertIn(old, text)
                path.write_text(text.replace(old, new, 1))
                self.assertNotEqual(winget_problems(folder, self.msis), [])
        with tempfile.TemporaryDirectory() as work:
            original = json.loads((DIST / "manifests" / "scoop" / "vantle.json").read_text())
            swapped = dict(original["architecture"], arm64=original["architecture"]["64bit"])
            for change in ({"version": "9.9"}, {"bin": None}, {"architecture": swapped},
                           {"architecture": {"64bit": original["architecture"]["64bit"]}}):
                manifest = dict(original, **change)
                path = Path(work) / "vantle.json"
                path.write_text(json.dumps(manifest))
                self.assertNotEqual(scoop_problems(path, self.archives), [], change)

    def test_the_same_source_gives_the_same_zips_and_msis(self):
        with tempfile.TemporaryDirectory() as work:
            self.assertEqual(build_dist(work).returncode, 0)
            for arch in ARCHITECTURES:
                with self.subTest(arch):
                    self.assertEqual(sha256(Path(work) / self.archives[arch].name), sha256(self.archives[arch]))
                    self.assertEqual(sha256(Path(work) / self.msis[arch].name), sha256(self.msis[arch]),
                                     "the unsigned MSI too")

    def test_the_arm64_msi_is_a_64_bit_package_for_arm64_only(self):
        summary = subprocess.run(["msiinfo", "suminfo", str(self.msis["arm64"])], capture_output=True,
                                 text=True, check=True).stdout
        self.assertIn("Template: Arm64;1033", summary)
        components = self.table("Component", self.msis["arm64"])
        self.assertTrue(components)
        for row in components:
            self.assertTrue(int(row[3]) & 256, f"{row[0]} is not marked 64-bit")
        exe = next(row for row in self.table("File", self.msis["arm64"]) if row[0] == "VantleExe")
        self.assertEqual(exe[4], file_version(ARM64_BUILD / "Vantle.exe"))
        self.assertIn("ProgramFiles64Folder", [row[0] for row in self.table("Directory", self.msis["arm64"])],
                      "installed into the 64-bit Program Files")
        self.assertNotEqual(msi_property(self.msis["arm64"], "ProductCode"), msi_property(self.msi, "ProductCode"))
        self.assertEqual(msi_property(self.msis["arm64"], "UpgradeCode"), msi_property(self.msi, "UpgradeCode"),
                         "either architecture's package replaces the other's")

    def test_x64_windows_refuses_the_arm64_msi(self):
        # Wine's Windows Installer, like an x64 Windows, reads the platform from the
        # summary and refuses a package for another; nothing is installed.
        self.assertEqual(msiexec("/i", wine_path(self.msis["arm64"]), "/qn", "START_AT_LOGON=0"),
                         ERROR_INSTALL_PLATFORM_UNSUPPORTED)
        self.assertFalse((PROGRAM_FILES / "Vantle.exe").exists())

    def table(self, name, msi=None):
        """The rows of one table of a built MSI, the x64 one unless named, as msiinfo exports them."""
        text = subprocess.run(["msiinfo", "export", str(msi or self.msi), name], capture_output=True, text=True,
                              check=True).stdout
        return [line.split("\t") for line in text.splitlines()[3:]]

    def test_the_msi_tables_keep_the_rules_of_windows_installer(self):
        actions = {row[0]: row for row in self.table("CustomAction")}
        sequence = {row[0]: row for row in self.table("InstallExecuteSequence")}
        deferred, no_impersonation = 0x400, 0x800
        for name in ("EndRunningVantle", "StartAtLogonOff", "StartAtLogonOn", "StartVantle"):
            with self.subTest(action=name):
                kind = int(actions[name][1])
                self.assertTrue(kind & deferred, "deferred")
                self.assertTrue(kind & no_impersonation, "run as SYSTEM, which can start an elevating program")
        self.assertIn("--exit", actions["EndRunningVantle"][3])
        self.assertIn("--all-users", actions["StartAtLogonOff"][3])
        self.assertIn("NOT UPGRADINGPRODUCTCODE", sequence["StartAtLogonOff"][1], "only a real removal")
        self.assertIn("NOT OLDERVERSIONFOUND", sequence["StartAtLogonOn"][1], "only a first install")
        self.assertIn('UserSID<>"S-1-5-18"', sequence["StartAtLogonOn"][1], "never for SYSTEM")
        self.assertIn("AdminUser", sequence["StartAtLogonOn"][1], "never for a standard user")
        self.assertEqual(dict(row[:2] for row in self.table("Property")).get("MSIUSEREALADMINDETECTION"), "1",
                         "AdminUser tells a real administrator")
        self.assertIn('START_AT_LOGON=""', sequence["DefaultStartAtLogon"][1])
        self.assertIn("--start-from-logon-task --all-users", actions["StartVantle"][3],
                      "every user's Vantle, which the upgrade ended, starts again")
        self.assertIn('NOT REMOVE~="ALL"', sequence["StartVantle"][1], "after install, upgrade and repair")
        self.assertGreater(int(sequence["StartVantle"][2]), int(sequence["StartAtLogonOn"][2]), "once the task is there")
        self.assertNotIn("START_AT_LOGON", [row[0] for row in self.table("Property")], "no default of its own")

        upgrades = {row[-1]: row for row in self.table("Upgrade")}
        self.assertIn("NEWERVERSIONFOUND", upgrades)
        self.assertEqual(int(upgrades["NEWERVERSIONFOUND"][4]) & 2, 2, "detect only")
        self.assertIn(["NOT NEWERVERSIONFOUND", "A newer version of Vantle is already installed."],
                      self.table("LaunchCondition"))

        self.assertIn("LICENSE.txt", [row[2] for row in self.table("File")], "the licence in the program's folder")
        exe = next(row for row in self.table("File") if row[0] == "VantleExe")
        self.assertEqual(exe[4], file_version(BUILD / "Vantle.exe"), "the file's version, as its resource says")
        self.assertEqual([row for row in self.table("MsiFileHash") if row[0] == "VantleExe"], [],
                         "a versioned file carries no hash")

        properties = dict(row[:2] for row in self.table("Property"))
        self.assertEqual(properties.get("ARPURLINFOABOUT"), "https://www.tarn.example/")
        self.assertEqual(properties.get("ARPHELPLINK"), "https://support.tarn.example/support/")
        self.assertTrue(properties.get("ARPPRODUCTICON", "").endswith(".ico"), "Installed apps shows it by its name")
        secure = set(properties["SecureCustomProperties"].split(";"))
        for name in ("START_AT_LOGON", "OLDERVERSIONFOUND", "NEWERVERSIONFOUND"):
            self.assertIn(name, secure, "a public property a deferred action's condition reads")

    def test_the_package_code_comes_from_the_content(self):
        summary = subprocess.run(["msiinfo", "suminfo", str(self.msi)], capture_output=True, text=True).stdout
        code = re.search(r"Revision number \(UUID\): (\{[0-9A-F-]+\})", summary).group(1)
        with tempfile.TemporaryDirectory() as work:
            other = Path(work) / "other.exe"
            other.write_bytes((BUILD / "Vantle.exe").read_bytes() + b"\0")
            self.assertEqual(build_dist(Path(work) / "out", "--exe", other).returncode, 0)
            rebuilt = subprocess.run(["msiinfo", "suminfo", str(Path(work) / "out" / self.msi.name)],
                                     capture_output=True, text=True).stdout
            self.assertNotIn(code, rebuilt, "another file, another package code")
            self.assertEqual(build_dist(Path(work) / "again").returncode, 0)
            again = subprocess.run(["msiinfo", "suminfo", str(Path(work) / "again" / self.msi.name)],
                                   capture_output=True, text=True).stdout
            self.assertIn(code, again, "the same content, the same package code")

    def test_a_key_in_a_token_needs_its_module(self):
        with tempfile.TemporaryDirectory() as work:
            cert, _ = make_certificate(work)
            result = build_dist(Path(work) / "out", env={"VANTLE_SIGN_CERT": str(cert),
                                                         "VANTLE_SIGN_KEY": "pkcs11:token=Vantle;object=signing",
                                                         "VANTLE_TIMESTAMP_URL": "none"})
            self.assertEqual(result.returncode, 2)
            self.assertIn("VANTLE_SIGN_PKCS11_MODULE", result.stderr)

    def test_versions_windows_installer_cannot_tell_apart_are_refused(self):
        for version in ("1.0.0.1", "256.0.0", "1.256.0", "1.0.65536", "1.0", "1.x.0"):
            with self.subTest(version=version), tempfile.TemporaryDirectory() as work:
                result = build_dist(Path(work) / "out", "--version", version)
                self.assertEqual(result.returncode, 2)
                self.assertIn("version", result.stderr)
                self.assertFalse((Path(work) / "out").exists(), "nothing built")

    def test_bad_settings_are_refused_with_a_clear_error(self):
        for setting, value in (("VANTLE_RELEASE_URL", "http://downloads.tarn.example/{version}/"),
                               ("VANTLE_RELEASE_URL", "https://downloads.tarn.example/latest/"),
                               ("VANTLE_WINGET_ID", "Vantle"), ("VANTLE_SCOOP_NAME", "Vantle Tool"),
                               ("VANTLE_SIGN_CERT", "/nonexistent.pem"),
                               ("VANTLE_TIMESTAMP_URL", "ftp://timestamp.example/")):
            with self.subTest(setting=setting, value=value), tempfile.TemporaryDirectory() as work:
                result = build_dist(Path(work) / "out", env={setting: value})
                self.assertEqual(result.returncode, 2)
                self.assertIn("VANTLE_", result.stderr)
                self.assertFalse((Path(work) / "out").exists(), "nothing built")


def file_version(exe):
    """The file version in the fixed part of an executable's version resource."""
    data = Path(exe).read_bytes()
    at = data.find((0xFEEF04BD).to_bytes(4, "little"))
    ms, ls = int.from_bytes(data[at + 8:at + 12], "little"), int.from_bytes(data[at + 12:at + 16], "little")
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def make_certificate(folder):
    cert, key = Path(folder) / "cert.pem", Path(folder) / "key.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                    "/CN=Vantle test signing", "-addext", "extendedKeyUsage=codeSigning",
                    "-keyout", str(key), "-out", str(cert)], check=True, capture_output=True)
    return cert, key


def verifies(path, cert):
    return subprocess.run(["osslsigncode", "verify", "-CAfile", str(cert), "-in", str(path)],
                          capture_output=True, text=True).returncode == 0


def msiexec(*args):
    return wine("msiexec", *args, check=False, timeout=180).returncode


def uninstall_entry(product):
    return wine("reg", "query", rf"{UNINSTALL}\{product}", check=False).returncode == 0


def shortcuts():
    return list((PREFIX / "drive_c").glob("users/*/**/Start Menu/Programs/Vantle.lnk")) + \
        list((PREFIX / "drive_c").glob("ProgramData/**/Start Menu/Programs/Vantle.lnk"))


class Installer(unittest.TestCase):
    """Installers of two versions around the test build; the second carries a file that
    differs, so the upgrade can be told by its content."""

    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="dist-", dir=os.environ.get("VANTLE_SESSION_DIR")))
        first, second = cls.work / "first.exe", cls.work / "second.exe"
        shutil.copy(BUILD / "VantleTrustingAnyFolder.exe", first)
        second.write_bytes(first.read_bytes() + b"\0" * 512)  # the loader ignores what follows the image
        cls.next_version = VERSION.rsplit(".", 2)[0] + ".1.0"
        for exe, version, out in ((first, VERSION, "v1"), (second, cls.next_version, "v2")):
            result = build_dist(cls.work / out, "--exe", exe, "--version", version)
            assert result.returncode == 0, result.stderr
        cls.v1 = cls.work / "v1" / f"Vantle-{VERSION}-x64.msi"
        cls.v2 = cls.work / "v2" / f"Vantle-{cls.next_version}-x64.msi"
        cls.first, cls.second = first, second

    def tearDown(self):
        for msi in (self.v1, self.v2):
            msiexec("/x", wine_path(msi), "/qn")
        self.end_installed()
        remove_logon_tasks()

    def end_installed(self):
        window = find_window("TMainForm", "Vantle")
        if window:
            post(window, WM_CLOSE)
            wait_for(lambda: not find_window("TMainForm", "Vantle"), 20, "the installed Vantle to end")

    def test_install_upgrade_while_running_and_remove(self):
        product1, product2 = msi_property(self.v1, "ProductCode"), msi_property(self.v2, "ProductCode")
        self.assertNotEqual(product1, product2, "a new product code for each version")
        self.assertEqual(msi_property(self.v1, "UpgradeCode"), msi_property(self.v2, "UpgradeCode"))

        self.assertIn(msiexec("/i", wine_path(self.v1), "/qn"), MSI_SUCCESS)
        installed = PROGRAM_FILES / "Vantle.exe"
        self.assertEqual(sha256(installed), sha256(self.first))
        self.assertTrue(shortcuts(), "the Start menu shortcut")
        self.assertTrue(uninstall_entry(product1), "the Add/Remove Programs entry")
        wait_for(logon_tasks, 10, "the logon task the installer registers")

        process = start(installed)
        wait_for(tray_window, 40, "the installed Vantle's tray icon")

        # Wine's msiexec never sets UPGRADINGPRODUCTCODE; the older product is removed whole
        # before the newer is installed, its running program asked to end first.
        self.assertIn(msiexec("/i", wine_path(self.v2), "/qn"), MSI_SUCCESS)
        self.assertEqual(process.wait(30), 0, "the running Vantle ended for the upgrade")
        self.assertEqual(sha256(installed), sha256(self.second), "the new file")
        self.assertFalse(uninstall_entry(product1), "one entry")
        self.assertTrue(uninstall_entry(product2))

        self.assertIn(msiexec("/x", wine_path(self.v2), "/qn"), MSI_SUCCESS)
        self.assertFalse(installed.exists())
        self.assertFalse(shortcuts())
        self.assertFalse(uninstall_entry(product2))
        # The uninstaller's "--start-at-logon off --all-users" removes only tasks that name
        # this program, and Wine's scheduler neither lists a folder's tasks nor stores their
        # command, so here the task stays.
        self.assertTrue(bool(logon_tasks()))

    def test_start_at_logon_0_registers_nothing(self):
        self.assertIn(msiexec("/i", wine_path(self.v1), "/qn", "START_AT_LOGON=0"), MSI_SUCCESS)
        self.assertTrue((PROGRAM_FILES / "Vantle.exe").exists())
        self.assertFalse(bool(logon_tasks()))

    def test_an_upgrade_keeps_the_users_choice_of_no_logon_task(self):
        self.assertIn(msiexec("/i", wine_path(self.v1), "/qn", "START_AT_LOGON=0"), MSI_SUCCESS)
        self.assertFalse(bool(logon_tasks()))
        # winget passes no custom arguments again on upgrade: the choice must not be undone.
        self.assertIn(msiexec("/i", wine_path(self.v2), "/qn"), MSI_SUCCESS)
        self.assertEqual(sha256(PROGRAM_FILES / "Vantle.exe"), sha256(self.second), "upgraded")
        self.assertFalse(bool(logon_tasks()), "an upgrade registers no task")

    def test_an_older_version_does_not_install_over_a_newer_one(self):
        product1, product2 = msi_property(self.v1, "ProductCode"), msi_property(self.v2, "ProductCode")
        self.assertIn(msiexec("/i", wine_path(self.v2), "/qn", "START_AT_LOGON=0"), MSI_SUCCESS)
        self.assertNotIn(msiexec("/i", wine_path(self.v1), "/qn", "START_AT_LOGON=0"), MSI_SUCCESS)
        self.assertTrue(uninstall_entry(product2))
        self.assertFalse(uninstall_entry(product1), "no second entry beside the newer one")
        self.assertEqual(sha256(PROGRAM_FILES / "Vantle.exe"), sha256(self.second))

    def test_signed_files_verify_install_and_run(self):
        cert, key = make_certificate(self.work)
        out = self.work / "signed"
        signing = {"VANTLE_SIGN_CERT": str(cert), "VANTLE_SIGN_KEY": str(key)}
        refused = build_dist(self.work / "untimed", "--exe", self.first, env=signing)
        self.assertEqual(refused.returncode, 2, "a signature needs a timestamp, or an explicit none")
        self.assertIn("VANTLE_TIMESTAMP_URL", refused.stderr)
        # No timestamp server is reachable here.
        result = build_dist(out, "--exe", self.first, env=dict(signing, VANTLE_TIMESTAMP_URL="none"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("signed both builds of Vantle.exe and both MSIs, WITHOUT A TIMESTAMP", result.stdout)
        msi = out / f"Vantle-{VERSION}-x64.msi"
        for arch in ARCHITECTURES:
            with zipfile.ZipFile(out / f"Vantle-{VERSION}-{arch}.zip") as z:
                (self.work / f"signed-{arch}.exe").write_bytes(z.read("Vantle.exe"))
        for path in (msi, out / f"Vantle-{VERSION}-arm64.msi", self.work / "signed-x64.exe",
                     self.work / "signed-arm64.exe"):
            with self.subTest(path.name):
                self.assertTrue(verifies(path, cert))
                tampered = self.work / f"tampered-{path.name}"
                data = bytearray(path.read_bytes())
                data[len(data) // 3] ^= 0xFF
                tampered.write_bytes(bytes(data))
                self.assertFalse(verifies(tampered, cert), "a tampered copy fails")
        self.assertIn(msiexec("/i", wine_path(msi), "/qn", "START_AT_LOGON=0"), MSI_SUCCESS)
        self.assertTrue(verifies(PROGRAM_FILES / "Vantle.exe", cert), "the installed file is the signed one")
        start(PROGRAM_FILES / "Vantle.exe")
        wait_for(tray_window, 40, "the signed Vantle's tray icon")

    def test_unsigned_builds_say_so(self):
        self.assertIn("NOT SIGNED", build_dist(self.work / "unsigned", "--exe", self.first).stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
