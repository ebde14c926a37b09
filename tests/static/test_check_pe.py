#!/usr/bin/env python3
# Self-test for check_pe.py: feeds its MP3 frame walker and resource walker small synthetic blobs.

import os
import struct
import sys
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

def build_tree(tree):
    """{type: {name: {lang: data}}} -> blob with the root directory at offset 0."""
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
                entry = struct.pack("<IIII", add(value), len(value), 0, 0)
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


if __name__ == "__main__":
    unittest.main()
