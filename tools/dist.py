#!/usr/bin/env python3
"""Builds the release files into build/dist, for x64 and for ARM64: the MSI and the
portable zip of each, SHA256SUMS, and the winget and Scoop manifests with an entry for
each. Run by `make dist`, after both release builds of Vantle.exe (make exe, make arm64).

Settings, from the environment, each checked before anything is built:
  VANTLE_RELEASE_URL     where a release's files are published; {version} stands for the
                         version (default https://downloads.tarn.example/vantle/{version}/)
  VANTLE_WINGET_ID       the winget package identifier (default Tarn.Vantle)
  VANTLE_SCOOP_NAME      the Scoop package name (default vantle)
  VANTLE_SIGN_CERT, VANTLE_SIGN_KEY
                         a code-signing certificate (PEM) and its key: a PEM file, or a
                         pkcs11: URI for a key in a token; when both are set, Vantle.exe
                         is signed before it is packed, and the MSI after
  VANTLE_SIGN_PKCS11_MODULE
                         the PKCS#11 module of the token, for a pkcs11: key
  VANTLE_SIGN_PASSWORD_FILE
                         a file holding the key's password (or the token's PIN), if any
  VANTLE_TIMESTAMP_URL   the timestamp server for the signatures, required with a
                         certificate: a signature without a timestamp stops being valid
                         when the certificate expires. "none" signs without one.
Arguments, for the tests: --exe PATH packs another x64 build of Vantle.exe, --arm64-exe
PATH another ARM64 build; --version V
builds for another version than the one CMakeLists.txt holds; --out DIR writes there.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import uuid
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
UPGRADE_CODE = "6f1f1ff1-b483-4970-a428-71962e40c670"  # the same for every version, forever
CODES = uuid.UUID("8b46887b-632c-467a-8283-6810d3c34c80")  # names the product and package codes
HOST = r"[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*"
MIN_OS = "10.0.17763.0"
# Each architecture: its name in the files' names and in winget, its Scoop architecture and
# the platform of its MSI's summary. wixl knows no ARM64: it lays the package out as for
# x64 (64-bit components, the 64-bit Program Files), and the summary names Arm64, which
# Windows Installer on ARM64 installs natively.
ARCHITECTURES = {"x64": {"scoop": "64bit", "template": "x64;1033"},
                 "arm64": {"scoop": "arm64", "template": "Arm64;1033"}}


class SettingError(Exception):
    pass


def settings():
    url = os.environ.get("VANTLE_RELEASE_URL", "https://downloads.tarn.example/vantle/{version}/")
    if not re.fullmatch(rf"https://{HOST}(/[A-Za-z0-9._~{{}}-]*)*/", url) or "{version}" not in url:
        raise SettingError(f"VANTLE_RELEASE_URL must be an https address on a plain host name that ends in / and "
                           f"holds {{version}}, such as https://downloads.tarn.example/vantle/{{version}}/ "
                           f"(got \"{url}\")")
    winget = os.environ.get("VANTLE_WINGET_ID", "Tarn.Vantle")
    if not re.fullmatch(r"[A-Za-z0-9][A-Za-z0-9-]*\.[A-Za-z0-9][A-Za-z0-9-]*", winget):
        raise SettingError(f"VANTLE_WINGET_ID must be Publisher.Package, letters, digits and dashes, "
                           f"such as Tarn.Vantle (got \"{winget}\")")
    scoop = os.environ.get("VANTLE_SCOOP_NAME", "vantle")
    if not re.fullmatch(r"[a-z0-9][a-z0-9-]*", scoop):
        raise SettingError(f"VANTLE_SCOOP_NAME must be lower-case letters, digits and dashes (got \"{scoop}\")")
    cert, key = os.environ.get("VANTLE_SIGN_CERT"), os.environ.get("VANTLE_SIGN_KEY")
    if bool(cert) != bool(key):
        raise SettingError("set both VANTLE_SIGN_CERT and VANTLE_SIGN_KEY, or neither")
    module = os.environ.get("VANTLE_SIGN_PKCS11_MODULE")
    in_token = bool(key) and key.startswith("pkcs11:")
    if in_token and not module:
        raise SettingError("VANTLE_SIGN_KEY names a key in a token (pkcs11:); set VANTLE_SIGN_PKCS11_MODULE to "
                           "the token's PKCS#11 module")
    for path in filter(None, (cert, None if in_token else key, module if in_token else None,
                              os.environ.get("VANTLE_SIGN_PASSWORD_FILE"))):
        if not Path(path).is_file():
            raise SettingError(f"no such file: {path}")
    timestamp = os.environ.get("VANTLE_TIMESTAMP_URL")
    if cert and not timestamp:
        raise SettingError("VANTLE_TIMESTAMP_URL must name a timestamp server when signing, or be \"none\" to "
                           "sign without one (the signature then stops being valid when the certificate expires)")
    if timestamp == "none":
        timestamp = None
    elif timestamp and not re.fullmatch(rf"https?://{HOST}(:[0-9]+)?(/[A-Za-z0-9._~-]*)*", timestamp):
        raise SettingError(f"VANTLE_TIMESTAMP_URL must be an http or https address or none (got \"{timestamp}\")")
    return {"url": url, "winget": winget, "scoop": scoop, "cert": cert, "key": key,
            "module": module if in_token else None,
            "password": os.environ.get("VANTLE_SIGN_PASSWORD_FILE"), "timestamp": timestamp}


def project_version():
    """The version CMakeLists.txt gives the project, the one place it is kept."""
    match = re.search(r"project\(Vantle VERSION ([0-9.]+)", (ROOT / "CMakeLists.txt").read_text())
    if not match:
        raise SettingError("CMakeLists.txt holds no project version")
    return match.group(1)


# Windows Installer compares only the first three fields of a product's version, each up
# to these limits: a fourth field would make two packages that neither sees as older.
VERSION_LIMITS = (255, 255, 65535)


def check_version(version):
    fields = version.split(".")
    if len(fields) != 3 or not all(re.fullmatch(r"[0-9]+", f) for f in fields):
        raise SettingError(f"a version is three numbers with dots, such as 1.0.0 (got \"{version}\"): "
                           "Windows Installer ignores a fourth")
    for name, value, limit in zip(("major", "minor", "build"), map(int, fields), VERSION_LIMITS):
        if value > limit:
            raise SettingError(f"the {name} number of a version is at most {limit} (got \"{version}\")")
    return version


def file_version(exe):
    """The file version in the fixed part of the executable's version resource."""
    data = Path(exe).read_bytes()
    at = data.find((0xFEEF04BD).to_bytes(4, "little"))
    if at < 0:
        raise SystemExit(f"dist: {exe} has no version resource")
    ms, ls = int.from_bytes(data[at + 8:at + 12], "little"), int.from_bytes(data[at + 12:at + 16], "little")
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


def source_date():
    """The time of the commit, so the same source gives the same files."""
    if "SOURCE_DATE_EPOCH" in os.environ:
        return int(os.environ["SOURCE_DATE_EPOCH"])
    result = subprocess.run(["git", "-C", str(ROOT), "log", "-1", "--format=%ct"], capture_output=True, text=True)
    return int(result.stdout.strip()) if result.returncode == 0 and result.stdout.strip() else 315532800


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest().upper()


def run(*args, cwd=None):
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True, cwd=cwd)
    if result.returncode != 0:
        raise SystemExit(f"dist: {args[0]} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result.stdout


def sign(path, config, date):
    """Signs path in place with osslsigncode, when a certificate is set; says so when not."""
    if not config["cert"]:
        return False
    signed = path.with_suffix(path.suffix + ".signed")
    args = ["osslsigncode", "sign", "-certs", config["cert"], "-key", config["key"], "-n", "Vantle",
            "-h", "sha256", "-time", str(date), "-in", path, "-out", signed]
    if config["password"]:
        args[2:2] = ["-readpass", config["password"]]
    if config["timestamp"]:
        args[2:2] = ["-ts", config["timestamp"]]
    if config["module"]:
        args[2:2] = ["-pkcs11module", config["module"]]
    run(*args)
    signed.replace(path)
    return True


def product_code(version, arch="x64"):
    """The product code, the same for every build of a version on one architecture; the
    two architectures' packages are two products of one upgrade code, so either replaces
    the other."""
    return str(uuid.uuid5(CODES, f"product {version}" + ("" if arch == "x64" else f" {arch}"))).upper()


def package_code(version, exe, arch="x64"):
    """The package code, from what the package holds: two packages that differ in any
    file or in their source never share one."""
    content = "\n".join([version, sha256(exe)] + [sha256(ROOT / part) for part in ("dist/Vantle.wxs", "res/Vantle.ico",
                                                                                 "LICENSE")] +
                        ([] if arch == "x64" else [arch]))
    return str(uuid.uuid5(CODES, f"package {content}")).upper()


def stamp_summary_times(msi, date):
    """Sets the times in the MSI's summary, when it was made and last saved, to date.

    msitools writes the time of the build there, and nothing else of the file differs
    between two builds of the same content. The summary is a stream of the compound file,
    usually in its mini stream, whose sectors need not follow one another: each byte is
    found through the file's allocation tables."""
    data = bytearray(Path(msi).read_bytes())
    u16 = lambda at: int.from_bytes(data[at:at + 2], "little")  # noqa: E731
    u32 = lambda at: int.from_bytes(data[at:at + 4], "little")  # noqa: E731
    sector, mini = 1 << u16(0x1E), 1 << u16(0x20)
    fat = []
    for i in range(109):  # the header's part of the table of allocation sectors is enough here
        where = u32(0x4C + 4 * i)
        if where >= 0xFFFFFFFA:
            break
        fat += [u32((where + 1) * sector + 4 * j) for j in range(sector // 4)]

    def chain(start, table):
        while start < 0xFFFFFFFA:
            yield start
            start = table[start]

    def offsets(start, size, table, unit, place):
        return [place(s) + k for s in chain(start, table) for k in range(unit)][:size]

    sector_at = lambda s: (s + 1) * sector  # noqa: E731
    directory = offsets(u32(0x30), 1 << 30, fat, sector, sector_at)
    entries = [bytes(data[o] for o in directory[i:i + 128]) for i in range(0, len(directory) - 127, 128)]
    root = entries[0]
    mini_stream = offsets(int.from_bytes(root[116:120], "little"), int.from_bytes(root[120:124], "little"), fat,
                          sector, sector_at)
    minifat_bytes = bytes(data[o] for o in offsets(u32(0x3C), 1 << 30, fat, sector, sector_at))
    minifat = [int.from_bytes(minifat_bytes[i:i + 4], "little") for i in range(0, len(minifat_bytes), 4)]
    name = "\x05SummaryInformation".encode("utf-16-le")
    entry = next(e for e in entries if e[:len(name)] == name and e[64:66] == (len(name) + 2).to_bytes(2, "little"))
    start, size = int.from_bytes(entry[116:120], "little"), int.from_bytes(entry[120:124], "little")
    if size < u32(0x38):
        where = [mini_stream[m * mini + k] for m in chain(start, minifat) for k in range(mini)][:size]
    else:
        where = offsets(start, size, fat, sector, sector_at)
    stream = bytes(data[o] for o in where)
    section = int.from_bytes(stream[44:48], "little")
    count = int.from_bytes(stream[section + 4:section + 8], "little")
    filetime = ((date + 11644473600) * 10_000_000).to_bytes(8, "little")
    for i in range(count):
        pid = int.from_bytes(stream[section + 8 + 8 * i:section + 12 + 8 * i], "little")
        at = section + int.from_bytes(stream[section + 12 + 8 * i:section + 16 + 8 * i], "little")
        if pid in (12, 13) and int.from_bytes(stream[at:at + 4], "little") == 64:  # VT_FILETIME
            for k, byte in enumerate(filetime):
                data[where[at + 4 + k]] = byte
    Path(msi).write_bytes(bytes(data))


def build_urls():
    """The home and support pages the release build was configured with."""
    settings = ROOT / "build" / "windows" / "generated" / "VantleSettings.h"
    text = settings.read_text() if settings.is_file() else ""
    found = dict(re.findall(r'(HomeUrl|SupportUrl)\[\] = L"([^"]+)"', text))
    return (found.get("HomeUrl", "https://www.tarn.example/"),
            found.get("SupportUrl", "https://support.tarn.example/support/"))


def build_msi(exe, version, out, date, arch):
    product, package = product_code(version, arch), package_code(version, exe, arch)
    msi = out / f"Vantle-{version}-{arch}.msi"
    # wixl takes the files it packs by paths relative to where it runs.
    shutil.copy(ROOT / "res" / "Vantle.ico", exe.parent / "Vantle.ico")
    licence = exe.parent / "LICENSE.txt"
    licence.write_bytes(crlf((ROOT / "LICENSE").read_bytes()))
    os.utime(licence, (date, date))  # the cabinet keeps each file's time
    home, support = build_urls()
    run("wixl", "-a", "x64", "-o", msi.resolve(), "-D", f"Version={version}", "-D", f"ProductCode={product}",
        "-D", f"PackageCode={package}", "-D", f"UpgradeCode={UPGRADE_CODE.upper()}", "-D", f"Exe={exe.name}",
        "-D", "Icon=Vantle.ico", "-D", f"HomeUrl={home}", "-D", f"SupportUrl={support}",
        ROOT / "dist" / "Vantle.wxs", cwd=exe.parent)
    # wixl writes no version for a file and hashes it as if it had none. A versioned file
    # carries its version and no hash, or a repair never replaces it and the file
    # versioning rules treat it as unversioned.
    run("msibuild", msi, "-q", f"UPDATE `File` SET `Version` = '{file_version(exe)}' WHERE `File` = 'VantleExe'")
    run("msibuild", msi, "-q", "DELETE FROM `MsiFileHash` WHERE `File_` = 'VantleExe'")
    # wixl cannot mark a property secure; only secure properties reach the deferred
    # actions from the command line of a per-machine install.
    secure = secure_properties(msi) | {"START_AT_LOGON", "OLDERVERSIONFOUND"}
    run("msibuild", msi, "-q", "DELETE FROM `Property` WHERE `Property` = 'SecureCustomProperties'")
    run("msibuild", msi, "-q", "INSERT INTO `Property` (`Property`, `Value`) VALUES "
                               f"('SecureCustomProperties', '{';'.join(sorted(secure))}')")
    # wixl ignores the package code it is given: the summary is written again with it, and
    # its times, which msitools takes from the clock, are set to the commit's.
    run("msibuild", msi, "-s", "Vantle: Windows+S brings up the Command Palette", "Tarn",
        ARCHITECTURES[arch]["template"], f"{{{package}}}")
    stamp_summary_times(msi, date)
    os.utime(msi, (date, date))
    return msi, product


def secure_properties(msi):
    table = run("msiinfo", "export", msi, "Property")
    for line in table.splitlines():
        name, _, value = line.partition("\t")
        if name == "SecureCustomProperties":
            return set(filter(None, value.split(";")))
    return set()


def crlf(text):
    """Text with Windows line ends, whatever it had."""
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def build_zip(exe, version, out, date, arch):
    archive = out / f"Vantle-{version}-{arch}.zip"
    stamp = tuple(__import__("time").gmtime(max(date, 315532800))[:6])
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for name, source in (("Vantle.exe", exe), ("README.txt", ROOT / "dist" / "README.txt"),
                             ("LICENSE.txt", ROOT / "LICENSE")):
            data = Path(source).read_bytes()
            if name.endswith(".txt"):
                data = crlf(data)
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    os.utime(archive, (date, date))
    return archive


def winget_manifests(config, version, packages, out):
    publisher, package = config["winget"].split(".", 1)
    folder = out / "manifests" / "winget" / "manifests" / publisher[0].lower() / publisher / package / version
    folder.mkdir(parents=True, exist_ok=True)
    base = config["url"].replace("{version}", version)
    head = f"PackageIdentifier: {config['winget']}\nPackageVersion: {version}\n"
    schema = "# yaml-language-server: $schema=https://aka.ms/winget-manifest.{}.1.6.0.schema.json\n"
    files = {
        f"{config['winget']}.yaml": schema.format("version") + head +
        "DefaultLocale: en-US\nManifestType: version\nManifestVersion: 1.6.0\n",
        f"{config['winget']}.installer.yaml": schema.format("installer") + head +
        # "msi", not "wix": the file is not made by WiX's own tools, which "wix" tells the
        # manifest tools. The install folder is fixed.
        f"MinimumOSVersion: {MIN_OS}\nInstallerType: msi\nScope: machine\nUpgradeBehavior: install\n"
        "UnsupportedArguments:\n- location\n"
        "Installers:\n" + "".join(
            f"- Architecture: {arch}\n"
            f"  InstallerUrl: {base + msi.name}\n  InstallerSha256: {sha256(msi)}\n  ProductCode: '{{{product}}}'\n"
            "  AppsAndFeaturesEntries:\n"
            f"  - DisplayName: Vantle\n    Publisher: Tarn\n    ProductCode: '{{{product}}}'\n"
            f"    UpgradeCode: '{{{UPGRADE_CODE.upper()}}}'\n" for arch, (msi, product, _) in packages.items()) +
        "ManifestType: installer\nManifestVersion: 1.6.0\n",
        f"{config['winget']}.locale.en-US.yaml": schema.format("defaultLocale") + head +
        "PackageLocale: en-US\nPublisher: Tarn\nPackageName: Vantle\nLicense: MIT\n"
        "ShortDescription: Windows+S brings up the Command Palette.\n"
        "Description: Vantle takes the Windows+S shortcut away from the system search and uses it to bring up "
        "the Command Palette. The installer sets it to start at logon for the installing user; install "
        "with --custom \"START_AT_LOGON=0\" to leave that out.\n"
        "ManifestType: defaultLocale\nManifestVersion: 1.6.0\n",
    }
    for name, text in files.items():
        (folder / name).write_text(text, newline="\n")
    return folder


def scoop_manifest(config, version, packages, out):
    folder = out / "manifests" / "scoop"
    folder.mkdir(parents=True, exist_ok=True)
    base = config["url"]
    manifest = {
        "version": version,
        "description": "Windows+S brings up the Command Palette.",
        "homepage": "https://www.tarn.example/",
        "license": "MIT",
        "architecture": {ARCHITECTURES[arch]["scoop"]: {"url": base.replace("{version}", version) + archive.name,
                                                        "hash": sha256(archive).lower()}
                         for arch, (_, _, archive) in packages.items()},
        "bin": "Vantle.exe",
        "shortcuts": [["Vantle.exe", "Vantle"]],
        "notes": ["Vantle asks for administrator rights and refuses to start at logon from a folder that "
                  "anyone but administrators can change, such as Scoop's. To start it at logon, copy it under "
                  "C:\\Program Files and run: Vantle.exe --start-at-logon on",
                  "Before scoop uninstall or update, choose Exit in Vantle's tray menu, or the file stays in use."],
        "checkver": {"url": base.replace("{version}", "latest") + "SHA256SUMS",
                     "regex": "Vantle-([\\d.]+)-x64\\.zip"},
        "autoupdate": {"architecture": {ARCHITECTURES[arch]["scoop"]: {
            "url": base.replace("{version}", "$version") + f"Vantle-$version-{arch}.zip",
            # Scoop matches the whole file at once, not line by line: no anchors.
            "hash": {"url": "$baseurl/SHA256SUMS", "regex": "([a-fA-F0-9]{64})\\s+$basename"}} for arch in packages}},
    }
    path = folder / f"{config['scoop']}.json"
    path.write_text(json.dumps(manifest, indent=4) + "\n", newline="\n")
    return path


def main(argv):
    parser = argparse.ArgumentParser(description="Builds Vantle's release files.")
    parser.add_argument("--exe", default=str(ROOT / "build" / "windows" / "Vantle.exe"))
    parser.add_argument("--arm64-exe", default=str(ROOT / "build" / "arm64" / "Vantle.exe"))
    parser.add_argument("--version")
    parser.add_argument("--out", default=str(ROOT / "build" / "dist"))
    args = parser.parse_args(argv)
    try:
        config = settings()
        version = check_version(args.version or project_version())
    except SettingError as error:
        print(f"dist: {error}", file=sys.stderr)
        return 2
    builds = {"x64": (Path(args.exe), "make exe"), "arm64": (Path(args.arm64_exe), "make arm64")}
    for path, target in builds.values():
        if not path.is_file():
            print(f"dist: no {path}; build it first ({target})", file=sys.stderr)
            return 2
    date = source_date()
    out = Path(args.out)
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    packages = {}
    for arch, (source, _) in builds.items():
        with tempfile.TemporaryDirectory() as work:
            exe = Path(work) / "Vantle.exe"
            shutil.copy(source, exe)
            signed = sign(exe, config, date)
            os.utime(exe, (date, date))
            msi, product = build_msi(exe, version, out, date, arch)
            sign(msi, config, date)
            packages[arch] = (msi, product, build_zip(exe, version, out, date, arch))
    sums = out / "SHA256SUMS"
    sums.write_text("".join(f"{sha256(f).lower()}  {f.name}\n" for msi, _, archive in packages.values()
                            for f in (msi, archive)), newline="\n")
    # Scoop's checkver reads the newest version from here: published at the release
    # address with "latest" for the version, beside each release's own copy.
    (out / "latest").mkdir()
    shutil.copy(sums, out / "latest" / "SHA256SUMS")
    winget_manifests(config, version, packages, out)
    scoop_manifest(config, version, packages, out)
    names = ", ".join(f.name for msi, _, archive in packages.values() for f in (msi, archive))
    print(f"dist: built {names}, SHA256SUMS and the manifests in {out}")
    if signed:
        print("dist: signed both builds of Vantle.exe and both MSIs, " +
              (f"timestamped by {config['timestamp']}" if config["timestamp"] else
               "WITHOUT A TIMESTAMP: the signatures end with the certificate"))
    else:
        print("dist: NOT SIGNED: set VANTLE_SIGN_CERT and VANTLE_SIGN_KEY to sign")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
