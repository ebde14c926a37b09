#!/usr/bin/env python3
# Statically checks built Tapwell executables: PE headers, imported DLLs and embedded resources.
"""Usage: check_pe.py --arch i386|amd64 EXE [EXE2]

Prints one PASS/FAIL line per check, then a final "N passed, M failed" line.
Exits 0 only when every check passed.  Standard library only.
"""

import argparse
import os
import struct
import sys
from collections import namedtuple

# arch -> (optional header magic, COFF machine, format name)
ARCHES = {
    "i386": (0x10B, 0x14C, "PE32"),
    "amd64": (0x20B, 0x8664, "PE32+"),
}

IMAGE_SUBSYSTEM_WINDOWS_GUI = 2

# Exactly these DLLs may be imported, and all of them must be.
REQUIRED_DLLS = ["KERNEL32.dll", "USER32.dll", "GDI32.dll", "WINMM.dll", "msvcrt.dll"]

# Data directory indexes.
DIR_IMPORT = 1
DIR_RESOURCE = 2
DIR_DEBUG = 6
DIR_DELAY_IMPORT = 13

# What an executable may carry beyond its resources: code, data, imports, relocations, headers.
LEAN_ALLOWANCE = 48 * 1024

RT_BITMAP = 2
RT_ICON = 3
RT_GROUP_ICON = 14
RT_NAMES = {
    1: "RT_CURSOR", 2: "RT_BITMAP", 3: "RT_ICON", 4: "RT_MENU", 5: "RT_DIALOG",
    6: "RT_STRING", 7: "RT_FONTDIR", 8: "RT_FONT", 9: "RT_ACCELERATOR",
    10: "RT_RCDATA", 11: "RT_MESSAGETABLE", 12: "RT_GROUP_CURSOR",
    14: "RT_GROUP_ICON", 16: "RT_VERSION", 17: "RT_DLGINCLUDE",
    19: "RT_PLUGPLAY", 20: "RT_VXD", 21: "RT_ANICURSOR", 22: "RT_ANIICON",
    23: "RT_HTML", 24: "RT_MANIFEST",
}
LANG_EN_US = 0x409

# MP3 clip: MPEG-1 Layer III, 320 kbit/s, 44.1 kHz, stereo.
MP3_BITRATE = 320000
MP3_SAMPLE_RATE = 44100
MP3_FRAME_COUNT = 78

Resource = namedtuple("Resource", "type name lang codepage data")


class FormatError(Exception):
    """The bytes do not have the structure we expect."""


def unpack_at(fmt, buf, offset):
    """struct.unpack_from that raises FormatError instead of reading past the end."""
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(buf):
        raise FormatError("need %d bytes at offset 0x%x but only 0x%x available"
                          % (size, offset, len(buf)))
    return struct.unpack_from(fmt, buf, offset)


# ---------------------------------------------------------------- PE headers

class PEImage:
    """Minimal PE reader: headers, data directories and RVA-based reads."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise FormatError("no 'MZ' DOS header")
        (pe_offset,) = unpack_at("<I", data, 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise FormatError("no 'PE\\0\\0' signature at offset 0x%x" % pe_offset)

        coff = pe_offset + 4
        (self.machine, section_count, self.timestamp, self.symbol_table, self.symbol_count,
         opt_size, _) = unpack_at("<HHIIIHH", data, coff)
        opt = coff + 20
        (self.magic,) = unpack_at("<H", data, opt)
        # The data directory array sits at a different offset in PE32 and PE32+.
        if self.magic == 0x10B:
            count_at, dirs_at = opt + 92, opt + 96
        elif self.magic == 0x20B:
            count_at, dirs_at = opt + 108, opt + 112
        else:
            raise FormatError("unknown optional header magic 0x%x" % self.magic)
        (self.subsystem,) = unpack_at("<H", data, opt + 68)
        (dir_count,) = unpack_at("<I", data, count_at)
        self.data_dirs = [unpack_at("<II", data, dirs_at + 8 * i)
                          for i in range(min(dir_count, 16))]

        # Section table: (virtual address, virtual size, file offset, raw size), and names.
        self.sections = []
        self.section_names = []
        table = opt + opt_size
        for i in range(section_count):
            (raw_name,) = unpack_at("<8s", data, table + 40 * i)
            vsize, va, raw_size, raw_off = unpack_at("<IIII", data, table + 40 * i + 8)
            if raw_size and raw_off + raw_size > len(data):
                raise FormatError("section %d extends past the end of the file" % i)
            self.sections.append((va, vsize, raw_off, raw_size))
            self.section_names.append(self.long_name(raw_name.rstrip(b"\0")))

    def long_name(self, name):
        """A section name; "/N" names (the linker's for names over 8 bytes) point into the
        COFF string table that follows the symbol table."""
        text = name.decode("ascii", "replace")
        if not text.startswith("/") or not text[1:].isdigit():
            return text
        strings = self.symbol_table + 18 * self.symbol_count
        if self.symbol_table == 0 or strings + int(text[1:]) >= len(self.data):
            raise FormatError("section name %s points outside the string table" % text)
        start = strings + int(text[1:])
        end = self.data.find(b"\0", start)
        return self.data[start:end if end >= 0 else len(self.data)].decode("ascii", "replace")

    def data_dir(self, index):
        """(rva, size) of a data directory; (0, 0) if the header has too few."""
        return self.data_dirs[index] if index < len(self.data_dirs) else (0, 0)

    def read(self, rva, size):
        """Bytes at an RVA, as the loader would map them (zero fill past raw data)."""
        for va, vsize, raw_off, raw_size in self.sections:
            if va <= rva and rva + size <= va + max(vsize, raw_size):
                start = rva - va
                chunk = b""
                if start < raw_size:
                    chunk = self.data[raw_off + start:raw_off + min(start + size, raw_size)]
                return chunk + bytes(size - len(chunk))
        raise FormatError("RVA 0x%x (+%d bytes) is not inside any section" % (rva, size))

    def read_cstring(self, rva, limit=256):
        out = b""
        while len(out) < limit:
            byte = self.read(rva + len(out), 1)
            if byte == b"\0":
                return out.decode("ascii", "replace")
            out += byte
        raise FormatError("string at RVA 0x%x is not terminated" % rva)


def debug_leftovers(pe):
    """What a stripped release would not carry: debug sections, symbols, a debug directory."""
    found = ["section %s" % name for name in pe.section_names if name.startswith(".debug")]
    if pe.symbol_table or pe.symbol_count:
        found.append("%d COFF symbols at 0x%x" % (pe.symbol_count, pe.symbol_table))
    if pe.data_dir(DIR_DEBUG) != (0, 0):
        found.append("a debug directory (rva 0x%x, %d bytes)" % pe.data_dir(DIR_DEBUG))
    return found


def imported_dlls(pe):
    """Names of the DLLs in the (normal) import directory, in file order."""
    rva, _ = pe.data_dir(DIR_IMPORT)
    names = []
    if rva == 0:
        return names
    while True:
        desc = pe.read(rva + 20 * len(names), 20)
        if desc == bytes(20):  # an all-zero descriptor ends the list
            return names
        (name_rva,) = struct.unpack_from("<I", desc, 12)
        names.append(pe.read_cstring(name_rva))
        if len(names) > 1000:
            raise FormatError("import directory is not terminated")


# ---------------------------------------------------------------- resources

def walk_resources(read, root_rva):
    """Walk a resource tree (type -> name -> language) and return Resources.

    read(rva, size) must return exactly `size` bytes or raise FormatError.
    Offsets inside the tree are relative to root_rva; data entries hold RVAs.
    Integer ids stay ints, string names become str.
    """
    seen_dirs = set()

    def read_name(offset):
        (length,) = struct.unpack("<H", read(root_rva + offset, 2))
        return read(root_rva + offset + 2, 2 * length).decode("utf-16-le")

    def entries(dir_offset):
        # Tools never share a directory; refusing reuse stops hostile trees from blowing up.
        if dir_offset in seen_dirs:
            raise FormatError("resource directory at 0x%x is visited twice" % dir_offset)
        seen_dirs.add(dir_offset)
        named, ids = struct.unpack_from("<HH", read(root_rva + dir_offset, 16), 12)
        for i in range(named + ids):
            name_field, target = struct.unpack(
                "<II", read(root_rva + dir_offset + 16 + 8 * i, 8))
            if name_field & 0x80000000:
                key = read_name(name_field & 0x7FFFFFFF)
            else:
                key = name_field
            yield key, bool(target & 0x80000000), target & 0x7FFFFFFF

    def subdir(key, is_dir, offset, level):
        if not is_dir:
            raise FormatError("%s entry %r is data, expected a subdirectory" % (level, key))
        return offset

    found = []
    for rtype, is_dir, off in entries(0):
        for name, is_dir2, off2 in entries(subdir(rtype, is_dir, off, "type")):
            for lang, is_dir3, off3 in entries(subdir(name, is_dir2, off2, "name")):
                if is_dir3:
                    raise FormatError("language entry %r of %r/%r is a directory"
                                      % (lang, rtype, name))
                data_rva, size, codepage, _ = struct.unpack("<IIII", read(root_rva + off3, 16))
                found.append(Resource(rtype, name, lang, codepage, read(data_rva, size)))
    return found


def type_label(rtype):
    if isinstance(rtype, str):
        return '"%s"' % rtype
    return "%s (%d)" % (RT_NAMES.get(rtype, "type"), rtype)


def name_label(name):
    return '"%s"' % name if isinstance(name, str) else str(name)


def lang_label(lang):
    return '"%s"' % lang if isinstance(lang, str) else "0x%04x" % lang


# ------------------------------------------------- resource content checkers
# Each returns a list of problems (empty means good) and a short description.

def bitmap_info_header(data):
    """Fields of a BITMAPINFOHEADER at the start of data, as a dict."""
    fields = unpack_at("<IiiHHIIiiII", data, 0)
    keys = ("size", "width", "height", "planes", "bitcount", "compression",
            "size_image", "xppm", "yppm", "clr_used", "clr_important")
    return dict(zip(keys, fields))


def expect_fields(actual, expected):
    return ["%s is %r, expected %r" % (key, actual[key], value)
            for key, value in expected.items() if actual[key] != value]


def check_group_icon(data):
    problems = []
    reserved, kind, count = unpack_at("<HHH", data, 0)
    if (reserved, kind, count) != (0, 1, 1):
        problems.append("GRPICONDIR reserved/type/count is %d/%d/%d, expected 0/1/1"
                        % (reserved, kind, count))
    if len(data) != 6 + 14 * count:
        problems.append("size is %d bytes, expected %d for %d entries"
                        % (len(data), 6 + 14 * count, count))
    if count >= 1:
        width, height, colors, _, planes, bitcount, size, icon_id = unpack_at(
            "<BBBBHHIH", data, 6)
        entry = dict(width=width, height=height, planes=planes, bitcount=bitcount,
                     bytesInRes=size, nId=icon_id)
        problems += expect_fields(entry, dict(width=32, height=32, planes=1, bitcount=32,
                                              bytesInRes=4264, nId=1))
    return problems, "one entry, 32x32 32-bit, 4264 bytes, icon id 1"


def check_icon(data):
    pixels = 32 * 32 * 4
    mask = 32 * 4  # 1-bit AND mask rows are padded to 4 bytes
    expected_size = 40 + pixels + mask
    if len(data) != expected_size:
        return ["size is %d bytes, expected %d" % (len(data), expected_size)], ""
    # Icon DIBs store double height: XOR image on top of the AND mask.
    problems = expect_fields(bitmap_info_header(data),
                             dict(size=40, width=32, height=64, planes=1,
                                  bitcount=32, compression=0))
    opaque = data[40 + 3:40 + pixels:4]
    not_opaque = sum(1 for alpha in opaque if alpha != 255)
    if not_opaque:
        problems.append("%d of 1024 pixels have alpha != 255" % not_opaque)
    if any(data[40 + pixels:]):
        problems.append("AND mask is not all zero")
    return problems, "32x32 BGRA, fully opaque, empty AND mask, %d bytes" % len(data)


def make_bitmap_check(width, height, bitcount, palette_sizes):
    stride = (width * bitcount // 8 + 3) & ~3  # DIB rows are padded to 4 bytes
    palette = 4 * (1 << bitcount if bitcount <= 8 else 0)
    expected_size = 40 + palette + stride * height

    def check(data):
        problems = expect_fields(bitmap_info_header(data),
                                 dict(size=40, width=width, height=height, planes=1,
                                      bitcount=bitcount, compression=0))
        clr_used = bitmap_info_header(data)["clr_used"]
        if clr_used not in palette_sizes:
            problems.append("clr_used is %d, expected one of %s" % (clr_used, palette_sizes))
        if len(data) != expected_size:
            problems.append("size is %d bytes, expected %d" % (len(data), expected_size))
        return problems, ("%dx%d bottom-up %d-bit BI_RGB, %d bytes"
                          % (width, height, bitcount, expected_size))
    return check


def id3v2_tag(data):
    """(major version, total tag length) of the ID3v2 tag at the start of data."""
    if len(data) < 10 or data[:3] != b"ID3":
        raise FormatError("does not start with an ID3v2 tag")
    size_bytes = data[6:10]
    if any(b & 0x80 for b in size_bytes):
        raise FormatError("ID3 size field is not syncsafe")
    size = 0
    for b in size_bytes:  # syncsafe: 7 bits per byte
        size = (size << 7) | b
    footer = 10 if data[5] & 0x10 else 0  # ID3v2.4 optional footer
    return data[3], 10 + size + footer


def walk_mpeg_frames(data, start):
    """Count MPEG frames from `start` to the very end of data.

    Every frame must be MPEG-1 Layer III, 320 kbit/s, 44.1 kHz, not mono, and
    the last frame must end exactly at the end of data; raises FormatError otherwise.
    """
    pos, count = start, 0
    while pos < len(data):
        where = "frame %d at offset %d" % (count + 1, pos)
        if pos + 4 > len(data):
            raise FormatError("%s: truncated header" % where)
        header = int.from_bytes(data[pos:pos + 4], "big")
        if header >> 21 != 0x7FF:
            raise FormatError("%s: no frame sync (bytes %s)" % (where, data[pos:pos + 4].hex()))
        fields = {
            "version": ((header >> 19) & 3, 3, "MPEG-1"),
            "layer": ((header >> 17) & 3, 1, "Layer III"),
            "bitrate index": ((header >> 12) & 15, 14, "320 kbit/s"),
            "sample rate index": ((header >> 10) & 3, 0, "44100 Hz"),
        }
        for label, (value, wanted, meaning) in fields.items():
            if value != wanted:
                raise FormatError("%s: %s is %d, expected %d (%s)"
                                  % (where, label, value, wanted, meaning))
        if (header >> 6) & 3 == 3:
            raise FormatError("%s: channel mode is mono, expected two channels" % where)
        padding = (header >> 9) & 1
        length = 144 * MP3_BITRATE // MP3_SAMPLE_RATE + padding
        if pos + length > len(data):
            raise FormatError("%s: %d-byte frame runs %d bytes past the end"
                              % (where, length, pos + length - len(data)))
        pos += length
        count += 1
    return count


def check_mp3(data):
    try:
        major, tag_length = id3v2_tag(data)
        if major != 4:
            return ["ID3 tag is v2.%d, expected v2.4" % major], ""
        frames = walk_mpeg_frames(data, tag_length)
    except FormatError as err:
        return [str(err)], ""
    problems = []
    if frames != MP3_FRAME_COUNT:
        problems.append("%d MPEG frames, expected %d" % (frames, MP3_FRAME_COUNT))
    if len(data) != 81619:
        problems.append("size is %d bytes, expected 81619" % len(data))
    return problems, ("ID3v2.4 tag of %d bytes + %d MPEG-1 Layer III 320k 44.1kHz frames"
                      % (tag_length, frames))


# (type, name) -> content checker.  These five and nothing else.
EXPECTED_RESOURCES = {
    (RT_GROUP_ICON, 101): check_group_icon,
    (RT_ICON, 1): check_icon,
    (RT_BITMAP, 102): make_bitmap_check(355, 373, 24, (0,)),
    (RT_BITMAP, 103): make_bitmap_check(690, 690, 8, (0, 256)),
    ("MP3", 104): check_mp3,
}


# ---------------------------------------------------------------- reporting

class Report:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.results = {}  # label -> passed

    def check(self, ok, label, failure_detail=""):
        """Print one PASS/FAIL line; the detail explains a failure only."""
        self.results[label] = bool(ok)
        if ok:
            self.passed += 1
            print("PASS  " + label)
        else:
            self.failed += 1
            print("FAIL  " + label + (": " + failure_detail if failure_detail else ""))
        return ok

    @staticmethod
    def info(text):
        print("      " + text)


def sort_key(key):
    # Mixed int/str keys: put string names after integer ids.
    return tuple((isinstance(part, str), str(part).zfill(10)) for part in key)


def print_resource_table(report, resources):
    report.info("%-20s %-6s %-7s %9s  %s" % ("TYPE", "NAME", "LANG", "SIZE", "CODEPAGE"))
    for res in sorted(resources, key=lambda r: sort_key((r.type, r.name, r.lang))):
        report.info("%-20s %-6s %-7s %9d  %d" % (type_label(res.type), name_label(res.name),
                                                 lang_label(res.lang), len(res.data),
                                                 res.codepage))


def check_exe(report, path, arch):
    """Run every single-file check; return {(type, name, lang): data} or None."""
    tag = os.path.basename(path)
    want_magic, want_machine, want_format = ARCHES[arch]
    try:
        with open(path, "rb") as f:
            pe = PEImage(f.read())
    except (OSError, FormatError) as err:
        report.check(False, "%s: PE signature" % tag, str(err))
        return None
    report.check(True, "%s: PE signature" % tag)

    report.check(pe.magic == want_magic, "%s: optional header is %s" % (tag, want_format),
                 "magic is 0x%x, expected 0x%x" % (pe.magic, want_magic))
    report.check(pe.machine == want_machine, "%s: machine is 0x%x" % (tag, want_machine),
                 "machine is 0x%x" % pe.machine)
    report.check(pe.subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI,
                 "%s: subsystem is WINDOWS_GUI (2)" % tag, "subsystem is %d" % pe.subsystem)
    # A build's time in the header would make every rebuild differ.
    report.check(pe.timestamp == 0, "%s: time stamp is 0" % tag,
                 "TimeDateStamp is 0x%x" % pe.timestamp)
    leftovers = debug_leftovers(pe)
    report.check(not leftovers, "%s: no debug sections, symbols or debug directory" % tag,
                 "; ".join(leftovers))

    try:
        dlls = imported_dlls(pe)
    except FormatError as err:
        report.check(False, "%s: import directory readable" % tag, str(err))
    else:
        report.info("imports: " + (", ".join(dlls) or "(none)"))
        allowed = {name.lower() for name in REQUIRED_DLLS}
        imported = {name.lower() for name in dlls}
        extra = [name for name in dlls if name.lower() not in allowed]
        missing = [name for name in REQUIRED_DLLS if name.lower() not in imported]
        report.check(not extra, "%s: imports only %s" % (tag, ", ".join(REQUIRED_DLLS)),
                     "unexpected: " + ", ".join(extra))
        report.check(not missing, "%s: imports all five" % tag,
                     "missing: " + ", ".join(missing))
    delay = pe.data_dir(DIR_DELAY_IMPORT)
    report.check(delay == (0, 0), "%s: no delay-load imports" % tag,
                 "delay import directory is rva 0x%x size %d" % delay)

    rsrc_rva, _ = pe.data_dir(DIR_RESOURCE)
    try:
        if rsrc_rva == 0:
            raise FormatError("there is no resource directory")
        resources = walk_resources(pe.read, rsrc_rva)
    except FormatError as err:
        report.check(False, "%s: resource directory readable" % tag, str(err))
        return None
    report.info("resources:")
    print_resource_table(report, resources)
    resource_bytes = sum(len(r.data) for r in resources)
    report.check(len(pe.data) <= resource_bytes + LEAN_ALLOWANCE,
                 "%s: at most its resources (%d bytes) + 48 KB" % (tag, resource_bytes),
                 "%d bytes, %d over" % (len(pe.data), len(pe.data) - resource_bytes - LEAN_ALLOWANCE))
    report.info("size: %d bytes, %d beyond the resources" % (len(pe.data), len(pe.data) - resource_bytes))

    found_keys = {(r.type, r.name) for r in resources}
    extra = sorted(found_keys - set(EXPECTED_RESOURCES), key=sort_key)
    missing = sorted(set(EXPECTED_RESOURCES) - found_keys, key=sort_key)
    problems = (["unexpected %s %s" % (type_label(t), name_label(n)) for t, n in extra]
                + ["missing %s %s" % (type_label(t), name_label(n)) for t, n in missing])
    report.check(not problems, "%s: exactly the five expected resources" % tag,
                 "; ".join(problems))

    for (rtype, name), checker in EXPECTED_RESOURCES.items():
        label = "%s: %s %s" % (tag, type_label(rtype), name_label(name))
        entries = [r for r in resources if (r.type, r.name) == (rtype, name)]
        if not entries:
            continue  # already reported as missing
        langs = [r.lang for r in entries]
        report.check(langs == [LANG_EN_US], label + " has one language, 0x0409",
                     "languages are " + ", ".join(lang_label(lang) for lang in langs))
        try:
            problems, description = checker(entries[0].data)
        except FormatError as err:
            problems, description = [str(err)], ""
        if problems:
            report.check(False, label + " content", "; ".join(problems))
        else:
            report.check(True, label + " content: " + description)

    return {(r.type, r.name, r.lang): r.data for r in resources}


def compare_resources(report, path1, res1, path2, res2):
    label = "%s and %s carry byte-identical resources" % (os.path.basename(path1),
                                                        os.path.basename(path2))
    if res1 is None or res2 is None:
        return report.check(False, label, "cannot compare: resources of one file are unreadable")
    problems = []
    for key in sorted(set(res1) | set(res2), key=sort_key):
        what = "%s %s lang %s" % (type_label(key[0]), name_label(key[1]), lang_label(key[2]))
        if key not in res1 or key not in res2:
            owner = os.path.basename(path1 if key in res1 else path2)
            problems.append("%s only in %s" % (what, owner))
        elif res1[key] != res2[key]:
            problems.append("%s differs" % what)
    return report.check(not problems, label, "; ".join(problems))


def main(argv=None):
    parser = argparse.ArgumentParser(description="Statically check built Tapwell executables.")
    parser.add_argument("--arch", required=True, choices=sorted(ARCHES))
    parser.add_argument("exes", nargs="+", metavar="EXE")
    args = parser.parse_args(argv)
    if len(args.exes) > 2:
        parser.error("give one or two executables")

    report = Report()
    results = [check_exe(report, path, args.arch) for path in args.exes]
    if len(args.exes) == 2:
        compare_resources(report, args.exes[0], results[0], args.exes[1], results[1])
    print("%d passed, %d failed" % (report.passed, report.failed))
    return 1 if report.failed else 0


if __name__ == "__main__":
    sys.exit(main())
