"""What the ARM64 checks read from a PE file: the headers, the imported DLLs and the
resources, parsed from the bytes so that no Windows tool is needed."""

import struct

MACHINE_AMD64 = 0x8664
MACHINE_ARM64 = 0xAA64
MACHINE_ARM64EC = 0xA641
MACHINE_ARM64X = 0xA64E
SUBSYSTEM_WINDOWS_GUI = 2
RT_VERSION = 16
RT_MANIFEST = 24
SECTION_EXECUTE = 0x20000000


class PeError(ValueError):
    pass


class Section:
    def __init__(self, name, virtual_address, virtual_size, raw_offset, raw_size, flags):
        self.name = name
        self.virtual_address = virtual_address
        self.virtual_size = virtual_size
        self.raw_offset = raw_offset
        self.raw_size = raw_size
        self.flags = flags

    @property
    def executable(self):
        return bool(self.flags & SECTION_EXECUTE)


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        (pe_offset,) = self._unpack("<I", 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        coff = pe_offset + 4
        self.machine, section_count, _, _, _, optional_size, self.characteristics = self._unpack("<HHIIIHH", coff)
        optional = coff + 20
        (self.magic,) = self._unpack("<H", optional)
        if self.magic != 0x20B:
            raise PeError(f"optional header magic {self.magic:#x}, not PE32+")
        (self.entry_point,) = self._unpack("<I", optional + 16)
        (self.subsystem,) = self._unpack("<H", optional + 68)
        (directory_count,) = self._unpack("<I", optional + 108)
        self.directories = [self._unpack("<II", optional + 112 + 8 * i) for i in range(directory_count)]
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            raw = data[table + 40 * i:table + 40 * (i + 1)]
            name = raw[:8].rstrip(b"\0").decode("ascii", "replace")
            vsize, vaddr, rsize, roffset = struct.unpack_from("<IIII", raw, 8)
            (flags,) = struct.unpack_from("<I", raw, 36)
            self.sections.append(Section(name, vaddr, vsize, roffset, rsize, flags))

    def _unpack(self, form, offset):
        size = struct.calcsize(form)
        if offset < 0 or offset + size > len(self.data):
            raise PeError(f"read past the end of the file at {offset:#x}")
        return struct.unpack_from(form, self.data, offset)

    def offset_of(self, rva):
        for section in self.sections:
            if section.virtual_address <= rva < section.virtual_address + max(section.virtual_size, section.raw_size):
                return section.raw_offset + rva - section.virtual_address
        raise PeError(f"address {rva:#x} is in no section")

    def _string_at(self, rva):
        start = self.offset_of(rva)
        end = self.data.index(b"\0", start)
        return self.data[start:end].decode("ascii")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def imported_dlls(self):
        rva, _ = self.directory(1)
        names = []
        if rva == 0:
            return names
        offset = self.offset_of(rva)
        while True:
            lookup, _, _, name_rva, thunks = self._unpack("<IIIII", offset)
            if lookup == 0 and name_rva == 0 and thunks == 0:
                return names
            names.append(self._string_at(name_rva))
            offset += 20

    def delay_imported_dlls(self):
        rva, _ = self.directory(13)
        names = []
        if rva == 0:
            return names
        offset = self.offset_of(rva)
        while True:
            fields = self._unpack("<IIIIIIII", offset)
            if not any(fields):
                return names
            names.append(self._string_at(fields[1]))
            offset += 32

    def entry_section(self):
        for section in self.sections:
            if section.virtual_address <= self.entry_point < section.virtual_address + section.virtual_size:
                return section
        return None

    def chpe_metadata(self):
        """The load configuration's pointer to hybrid (ARM64EC/ARM64X) metadata, or 0."""
        rva, size = self.directory(10)
        if rva == 0:
            return 0
        offset = self.offset_of(rva)
        (declared,) = self._unpack("<I", offset)
        # CHPEMetadataPointer is at offset 200 of the 64-bit load configuration.
        if min(declared, size) < 208:
            return 0
        (pointer,) = self._unpack("<Q", offset + 200)
        return pointer

    def resources(self, type_id):
        """The data of every resource of a type, over all names and languages."""
        rva, _ = self.directory(2)
        if rva == 0:
            return []
        base = self.offset_of(rva)

        def entries(directory):
            named, numbered = self._unpack("<HH", base + directory + 12)
            for i in range(named + numbered):
                name, target = self._unpack("<II", base + directory + 16 + 8 * i)
                yield name, target

        found = []

        def collect(target):
            if target & 0x80000000:
                for _, child in entries(target & 0x7FFFFFFF):
                    collect(child)
            else:
                data_rva, size, _, _ = self._unpack("<IIII", base + target)
                start = self.offset_of(data_rva)
                found.append(self.data[start:start + size])

        for name, target in entries(0):
            if not name & 0x80000000 and name == type_id:
                collect(target)
        return found


def read(path):
    with open(path, "rb") as file:
        return PeFile(file.read())
