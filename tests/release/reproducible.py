#!/usr/bin/env python3
# Builds the release of the committed HEAD twice, from two clones in folders of different names
# and depths, side by side, in different time zones and with different umasks; every file
# of the two dist/ folders must be the same bytes, none may hold its clone's path, the zip must
# hold one folder named as it is with every file in it, the files unpacked from it must check
# with SHA256SUMS beside them, as a user checks them, and its executables must pass the static
# checks.
"""Usage: reproducible.py SOURCE_DIR WORK_DIR  (WORK_DIR is wiped first)"""

import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

CLONES = [  # (folder under WORK_DIR, time zone, umask)
    ("a/tapwell", "UTC", 0o022),
    ("second-clone/of/the/sources", "Pacific/Chatham", 0o077),
]


def run(args, cwd=None, **kwargs):
    return subprocess.run(args, cwd=cwd, check=True, capture_output=True, text=True, **kwargs).stdout


def build(source, commit, clone, zone, umask):
    run(["git", "clone", "--quiet", "--no-checkout", str(source), str(clone)])
    run(["git", "-C", str(clone), "checkout", "--quiet", "--detach", commit])
    env = dict(os.environ, TZ=zone)
    # The umask is set by a shell: a preexec_fn is not safe while the other build's thread runs.
    result = subprocess.run(["sh", "-c", "umask %03o && exec tools/release" % umask], cwd=clone, env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        print(result.stdout + result.stderr)
        raise SystemExit("FAIL  tools/release in %s exited with %d" % (clone, result.returncode))
    dist = clone / "dist"
    return {path.relative_to(dist): path.read_bytes() for path in sorted(dist.rglob("*"))
            if path.is_file()}


def main(source, work):
    shutil.rmtree(work, ignore_errors=True)
    commit = run(["git", "-C", str(source), "rev-parse", "HEAD"]).strip()
    print("building the release of %s twice" % commit)
    clones = [work / folder for folder, _, _ in CLONES]
    with ThreadPoolExecutor(len(CLONES)) as pool:
        builds = list(pool.map(lambda job: build(source, commit, job[0], job[1][1], job[1][2]),
                               zip(clones, CLONES)))

    failures = []
    names = sorted(set(builds[0]) | set(builds[1]))
    for name in names:
        if name not in builds[0] or name not in builds[1]:
            failures.append("%s is in one build only" % name)
        elif builds[0][name] != builds[1][name]:
            failures.append("%s differs" % name)
        else:
            print("same  %s (%d bytes)" % (name, len(builds[0][name])))
    for files in builds:
        for encoding in ("utf-8", "utf-16-le"):
            failures += ["%s holds the build's path (%s)" % (name, encoding)
                         for name, data in files.items() if str(work).encode(encoding) in data]
    if not any(name.suffix == ".zip" for name in names):
        failures.append("no zip was made")

    for name in names:
        if name.suffix != ".zip":
            continue
        dist = clones[0] / "dist"
        with tempfile.TemporaryDirectory() as folder, zipfile.ZipFile(dist / name) as zf:
            stem = name.stem
            strays = [entry for entry in zf.namelist() if not entry.startswith(stem + "/")]
            if strays or stem + "/" not in zf.namelist():
                failures.append("%s does not hold everything in one folder %s/: %s" % (name, stem, strays or "none"))
            zf.extractall(folder)
            shutil.copy(dist / name, folder)
            shutil.copy(dist / "SHA256SUMS", folder)
            sums = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=folder, capture_output=True, text=True)
            print("SHA256SUMS where %s was unpacked: %s" % (name, "all files check" if sums.returncode == 0
                                                           else sums.stdout.strip()))
            if sums.returncode != 0:
                failures.append("the files unpacked from %s do not check with SHA256SUMS" % name)
            exes = [str(Path(folder) / stem / exe) for exe in ("tapwell.exe", "tapwell-msg.exe")]
            checks = subprocess.run([sys.executable, str(source / "tests/static/check_pe.py"),
                                     "--arch", "i386", *exes], capture_output=True, text=True)
            summary = (checks.stdout.strip().splitlines() or ["no output"])[-1]
            print("static checks of the executables in %s: %s" % (name, summary))
            if checks.returncode != 0:
                print(checks.stdout)
                failures.append("the executables in %s fail the static checks" % name)

    for failure in failures:
        print("FAIL  " + failure)
    print("%d files compared, %d problems" % (len(names), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()))
