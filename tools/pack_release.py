#!/usr/bin/env python3
# Packs the release: dist/tapwell-<version>-win32.zip, which holds one folder of that name with the
# files in it, the zip unpacked beside it, and SHA256SUMS over the zip and each file in that
# folder, so that the sums check wherever the zip is unpacked beside them. tools/release runs this
# after a clean build.
#
# The zip is the same bytes on every run of one commit: the folder, then the files in the order
# given, each dated by the commit (UTC), with fixed permissions, deflated at a fixed level;
# README.txt gets the version and the commit, and Windows line ends.

import argparse
import hashlib
import subprocess
import sys
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def git(*args):
    return subprocess.run(["git", "-C", str(ROOT), *args], check=True, capture_output=True,
                          text=True).stdout.strip()


def readme_text(template, version, commit):
    text = template.read_text(encoding="ascii")
    text = text.replace("@VERSION@", version).replace("@COMMIT@", commit)
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("ascii")


def entry(name, date_time, executable):
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = 3  # Unix, so that the permissions below are read as such
    info.external_attr = (0o100755 if executable else 0o100644) << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def folder_entry(name, date_time):
    info = zipfile.ZipInfo(name + "/", date_time)
    info.create_system = 3
    info.external_attr = (0o40755 << 16) | 0x10  # a Unix folder, and the MS-DOS folder bit
    return info


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def main():
    parser = argparse.ArgumentParser(description="Pack Tapwell's release.")
    parser.add_argument("--version", required=True)
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("files", nargs="+", type=Path, help="the files to pack, in this order")
    args = parser.parse_args()

    commit = git("rev-parse", "HEAD")
    # Zip times are DOS times with no zone: the commit's UTC time reads the same everywhere.
    date_time = time.gmtime(int(git("log", "-1", "--format=%ct")))[:6]
    stem = "tapwell-%s-win32" % args.version
    contents = [(path.name, path.read_bytes()) for path in args.files]
    contents.append(("README.txt", readme_text(ROOT / "res" / "README.txt.in", args.version, commit)))

    args.out.mkdir(parents=True, exist_ok=True)
    archive = args.out / (stem + ".zip")
    with zipfile.ZipFile(archive, "w", compresslevel=9) as zf:
        zf.writestr(folder_entry(stem, date_time), b"")
        for name, data in contents:
            zf.writestr(entry("%s/%s" % (stem, name), date_time, name.endswith(".exe")), data)

    # Unpacked from the zip itself, so the sums of the files are the sums of what it holds.
    folder = args.out / stem
    folder.mkdir(exist_ok=True)
    with zipfile.ZipFile(archive) as zf:
        for name, _ in contents:
            (folder / name).write_bytes(zf.read("%s/%s" % (stem, name)))

    sums = [(sha256(archive), archive.name)]
    sums += [(sha256(folder / name), "%s/%s" % (stem, name)) for name, _ in contents]
    (args.out / "SHA256SUMS").write_text("".join("%s  %s\n" % line for line in sums))
    for digest, name in sums:
        print("%s  %s" % (digest, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
