"""The sizes of the 32-bit deliverables, as rows of the benchmark's table: each whole file against
its resources, and the parts of tapwell.exe against the whole file.
"""

import glob
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "static"))
import check_pe  # noqa: E402  (the PE reader of the static checks)


def pe_sections(data):
    """(name, virtual size, raw size) of each section; long names come from the string table."""
    pe_offset = struct.unpack_from("<I", data, 0x3C)[0]
    coff = pe_offset + 4
    _, count, _, symbols_at, symbol_count, optional_size, _ = struct.unpack_from("<HHIIIHH", data, coff)
    strings_at = symbols_at + 18 * symbol_count
    sections = []
    for i in range(count):
        at = coff + 20 + optional_size + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("ascii")
        if name.startswith("/") and symbols_at:
            start = strings_at + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode("ascii")
        vsize, _, raw_size = struct.unpack_from("<III", data, at + 8)
        sections.append((name, vsize, raw_size))
    symbols = (len(data) - symbols_at) if symbols_at else 0
    return sections, symbols


def object_sections(path):
    """(name, size) of each section of a COFF object file."""
    with open(path, "rb") as handle:
        data = handle.read()
    _, count, _, symbols_at, symbol_count, optional_size, _ = struct.unpack_from("<HHIIIHH", data, 0)
    strings_at = symbols_at + 18 * symbol_count
    sections = []
    for i in range(count):
        at = 20 + optional_size + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("ascii")
        if name.startswith("/"):
            start = strings_at + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode("ascii")
        sections.append((name, struct.unpack_from("<I", data, at + 16)[0]))
    return sections


def own_sizes(build_dir, target):
    """Bytes of code, data and unwind tables that the program's own objects bring."""
    objects = glob.glob(os.path.join(build_dir, "CMakeFiles", target + ".dir", "**", "*.obj"), recursive=True)
    objects += glob.glob(os.path.join(build_dir, "CMakeFiles", "engine.dir", "**", "*.obj"), recursive=True)
    sizes = {"code": 0, "data": 0, "unwind": 0}
    for path in objects:
        for name, size in object_sections(path):
            base = name.split("$")[0]
            if base == ".text":
                sizes["code"] += size
            elif base in (".data", ".rdata"):
                sizes["data"] += size
            elif base == ".eh_frame":
                sizes["unwind"] += size
    return sizes


def resource_bytes(path):
    with open(path, "rb") as handle:
        image = check_pe.PEImage(handle.read())
    rva, _ = image.data_dir(check_pe.DIR_RESOURCE)
    return sum(len(resource.data) for resource in check_pe.walk_resources(image.read, rva))


def size_rows(root):
    build_dir = os.path.join(root, "build", "win32")
    rows = []

    def add(label, value, floor, floor_is, note=""):
        rows.append({"section": "Size", "row": label, "build": "win32", "unit": "KiB",
                     "median": "%.1f" % (value / 1024), "p95": "", "samples": "1",
                     "floor": "%.1f" % (floor / 1024), "floor_is": floor_is,
                     "ratio": "%.3f" % (value / floor), "note": note})

    for program in ("tapwell", "tapwell-msg"):
        path = os.path.join(build_dir, program + ".exe")
        if not os.path.exists(path):
            rows.append({"section": "Size", "row": program + ".exe, whole file", "build": "win32",
                         "note": "not built"})
            continue
        add(program + ".exe, whole file", os.path.getsize(path), resource_bytes(path), "its resources")

    path = os.path.join(build_dir, "tapwell.exe")
    if not os.path.exists(path):
        return rows
    with open(path, "rb") as handle:
        data = handle.read()
    sections, symbols = pe_sections(data)
    # A stripped file has no string table, so its long section names are cut to eight characters.
    vsize = {name[:8]: size for name, size, _ in sections}
    own = own_sizes(build_dir, "tapwell")
    resources = resource_bytes(path)
    parts = [
        ("resources", resources, "icon, two bitmaps, MP3 clip"),
        ("resource directory", vsize.get(".rsrc", 0) - resources, ""),
        ("program code", own["code"], "the program's own objects"),
        ("runtime code", vsize.get(".text", 0) - own["code"], "MinGW start-up, libgcc, C runtime glue"),
        ("program data", own["data"], "the program's own objects"),
        ("runtime data", vsize.get(".data", 0) + vsize.get(".rdata", 0) + vsize.get(".CRT", 0) +
         vsize.get(".tls", 0) - own["data"], ""),
        ("unwind tables", vsize.get(".eh_fram", 0), "%d bytes from the program's objects" % own["unwind"]),
        ("import tables", vsize.get(".idata", 0), "five system DLLs"),
        ("relocations", vsize.get(".reloc", 0), ""),
        ("debug sections and symbols", sum(raw for name, _, raw in sections if name.startswith(".debug")) + symbols,
         "none: the file is stripped" if not symbols else "the file is not stripped"),
    ]
    for label, value, note in parts:
        add("  " + label, value, len(data), "the whole file", note)
    add("  headers and alignment", len(data) - sum(value for _, value, _ in parts), len(data), "the whole file")
    return rows
