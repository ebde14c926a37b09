#!/usr/bin/env python3
# Self-test for check_pe.py: feeds its MP3 frame walker and resource walker small synthetic blobs.

import contextlib
import io
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pe  # noqa: E402  (needs the path tweak above)


# ------------------------------------------------------------------ MP3 blobs

def frame(padding=0, byte1=0xFB, bitrate_index=14, mode=1):
    """One MPEG frame; defaults are MPEG-1 Layer III 320k 44.1kHz joint stereo."""
    header = bytes([0xFF, byte1, (bitrate_index << 4) | (padding << 1), mode << 6])
    return header + bytes(1044 + padding - 4)


def id3_tag(body_size):
    size = bytes((body_size >> shift) & 0x7F for shift in (21, 14, 7, 0))  # syncsafe
    return b"ID3\x04\x00\x00" + size + bytes(body_size)


class Mp3WalkerTest(unittest.TestCase):
    CASES = [
        # (description, frames after the tag, expected frame count or None for rejection)
        ("three frames, mixed padding", [frame(), frame(1), frame()], 3),
        ("mono frame", [frame(), frame(mode=3)], None),
        ("128 kbit/s frame", [frame(), frame(bitrate_index=9)], None),
        ("MPEG-2 frame", [frame(byte1=0xF3)], None),
        ("trailing garbage", [frame(), b"TAG"], None),
        ("last frame cut short", [frame(), frame()[:-1]], None),
    ]

    def test_cases(self):
        tag = id3_tag(37)
        for description, frames, expected in self.CASES:
            with self.subTest(description):
                blob = tag + b"".join(frames)
                major, tag_length = check_pe.id3v2_tag(blob)
                self.assertEqual((major, tag_length), (4, len(tag)))
                if expected is None:
                    with self.assertRaises(check_pe.FormatError):
                        check_pe.walk_mpeg_frames(blob, tag_length)
                else:
                    self.assertEqual(check_pe.walk_mpeg_frames(blob, tag_length), expected)

    def test_missing_tag_rejected(self):
        with self.assertRaises(check_pe.FormatError):
            check_pe.id3v2_tag(frame())


# ------------------------------------------------------- resource tree blobs

def build_tree(tree, base=0):
    """{type: {name: {lang: data}}} -> blob with the root directory at offset 0; the data
    entries hold RVAs as if the blob were loaded at `base`."""
    blob = bytearray(16 + 8 * len(tree))  # the root is written into this space last

    def add(chunk):
        offset = len(blob)
        blob.extend(chunk)
        blob.extend(bytes(-len(blob) % 4))
        return offset

    def key_field(key):
        if isinstance(key, str):
            return 0x80000000 | add(struct.pack("<H", len(key)) + key.encode("utf-16-le"))
        return key

    def node(subtree, level, at=None):
        children = []
        for key, value in subtree.items():
            if level == 2:
                entry = struct.pack("<IIII", base + add(value), len(value), 0, 0)
                children.append((key, add(entry)))
            else:
                children.append((key, 0x80000000 | node(value, level + 1)))
        # Named entries come before id entries, as in real files.
        named = [c for c in children if isinstance(c[0], str)]
        ids = [c for c in children if not isinstance(c[0], str)]
        raw = struct.pack("<IIHHHH", 0, 0, 0, 0, len(named), len(ids))
        raw += b"".join(struct.pack("<II", key_field(k), t) for k, t in named + ids)
        if at is None:
            return add(raw)
        blob[at:at + len(raw)] = raw
        return at

    node(tree, 0, at=0)
    return bytearray(blob)


def reader(blob):
    def read(rva, size):
        if rva + size > len(blob):
            raise check_pe.FormatError("read past end")
        return bytes(blob[rva:rva + size])
    return read


def first_root_target(blob, value):
    """Overwrite the first root entry's target field."""
    struct.pack_into("<I", blob, 16 + 4, value)
    return blob


class ResourceWalkerTest(unittest.TestCase):
    TREE = {"MP3": {104: {0x409: b"mp3 data"}},
            3: {1: {0x409: b"icon"}},
            2: {102: {0x409: b"bmp", 0x407: b"bmp de"}}}

    def test_good_tree(self):
        found = check_pe.walk_resources(reader(build_tree(self.TREE)), 0)
        got = {(r.type, r.name, r.lang): r.data for r in found}
        self.assertEqual(got, {("MP3", 104, 0x409): b"mp3 data",
                               (3, 1, 0x409): b"icon",
                               (2, 102, 0x409): b"bmp",
                               (2, 102, 0x407): b"bmp de"})

    def test_bad_trees_rejected(self):
        cases = [
            ("directory loops back to the root", 0x80000000),
            ("type entry points at data", 0x00000010),
            ("subdirectory out of range", 0x80FFFF00),
        ]
        for description, target in cases:
            with self.subTest(description):
                blob = first_root_target(build_tree(self.TREE), target)
                with self.assertRaises(check_pe.FormatError):
                    check_pe.walk_resources(reader(blob), 0)


# ------------------------------------------------------------ whole PE files

RSRC_RVA = 0x1000


def make_pe(timestamp=0, extra_sections=(), symbols=None, debug_dir=(0, 0)):
    """A small PE32 GUI file whose one real section is a resource tree.

    extra_sections: (name, raw bytes) pairs placed after .rsrc; a name of "/N" points N bytes
    into the string table.  symbols: (count, string table bytes), or None for a stripped file.
    """
    tree = bytes(build_tree(ResourceWalkerTest.TREE, base=RSRC_RVA))
    sections = [(b".rsrc", tree)] + [(name.encode(), raw) for name, raw in extra_sections]
    header_size = 0x400
    table = bytearray()
    body = bytearray()
    for index, (name, raw) in enumerate(sections):
        raw = raw + bytes(-len(raw) % 0x200)
        table += struct.pack("<8sIIII12xI", name, len(raw), RSRC_RVA + 0x10000 * index, len(raw),
                             header_size + len(body), 0x40000040)
        body += raw
    symbol_table, symbol_count, string_table = 0, 0, b""
    if symbols is not None:
        symbol_count, strings = symbols
        symbol_table = header_size + len(body)
        string_table = bytes(18 * symbol_count) + struct.pack("<I", 4 + len(strings)) + strings

    dirs = [(0, 0)] * 16
    dirs[2] = (RSRC_RVA, len(tree))
    dirs[6] = debug_dir
    optional = bytearray(96)
    struct.pack_into("<H", optional, 0, 0x10B)
    struct.pack_into("<H", optional, 68, 2)
    struct.pack_into("<I", optional, 92, 16)
    optional += b"".join(struct.pack("<II", *d) for d in dirs)
    coff = struct.pack("<HHIIIHH", 0x14C, len(sections), timestamp, symbol_table, symbol_count,
                       len(optional), 0x102)
    header = bytearray(b"MZ" + bytes(0x3A) + struct.pack("<I", 0x40))
    header += b"PE\0\0" + coff + optional + table
    return bytes(header + bytes(header_size - len(header))) + bytes(body) + string_table


def run_checks(blob):
    """check_exe's verdicts on a file holding blob, by label without the file name."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "x.exe")
        with open(path, "wb") as f:
            f.write(blob)
        report = check_pe.Report()
        with contextlib.redirect_stdout(io.StringIO()):
            check_pe.check_exe(report, path, "i386")
    return {label.split(": ", 1)[1]: ok for label, ok in report.results.items()}


class LeanReleaseTest(unittest.TestCase):
    TIME = "time stamp is 0"
    DEBUG = "no debug sections, symbols or debug directory"
    SIZE = "at most its resources (%d bytes) + 48 KB" % sum(
        len(data) for names in ResourceWalkerTest.TREE.values()
        for langs in names.values() for data in langs.values())

    CASES = [
        # (description, make_pe arguments, the checks that must fail)
        ("stripped, no time stamp, small", {}, set()),
        ("time stamp", {"timestamp": 0x5F000000}, {TIME}),
        ("debug section by long name", {"extra_sections": [("/4", b"dwarf")],
                                        "symbols": (0, b".debug_info\0")}, {DEBUG}),
        ("debug section by short name", {"extra_sections": [(".debug_a", b"dwarf")]}, {DEBUG}),
        ("COFF symbols", {"symbols": (3, b"")}, {DEBUG}),
        ("debug directory", {"debug_dir": (RSRC_RVA, 28)}, {DEBUG}),
        ("48 KB beyond the resources", {"extra_sections": [(".data", bytes(48 * 1024))]}, {SIZE}),
    ]

    def test_cases(self):
        for description, arguments, failing in self.CASES:
            with self.subTest(description):
                results = run_checks(make_pe(**arguments))
                for label in (self.TIME, self.DEBUG, self.SIZE):
                    self.assertEqual(results[label], label not in failing, label)

    def test_long_section_names_resolve(self):
        blob = make_pe(extra_sections=[("/4", b""), ("/16", b"")],
                       symbols=(2, b".debug_info\0.debug_line\0"))
        self.assertEqual(check_pe.PEImage(blob).section_names, [".rsrc", ".debug_info", ".debug_line"])

    def test_long_name_without_string_table_rejected(self):
        with self.assertRaises(check_pe.FormatError):
            check_pe.PEImage(make_pe(extra_sections=[("/4", b"")]))


if __name__ == "__main__":
    unittest.main()
