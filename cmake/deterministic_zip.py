"""Zips a folder so that the same files give the same bytes: deterministic_zip.py FOLDER OUT.zip

Entries in byte order of their paths, each folder before what it holds; every time is
SOURCE_DATE_EPOCH's (2000-01-01 without it), every file 0644 and every folder and .exe
0755, no owner, no extra fields. The folder's own name is not in the paths."""

import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: deterministic_zip.py FOLDER OUT.zip")
    top, out = sys.argv[1], sys.argv[2]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "946684800"))
    # A zip's time is a DOS time, with two-second steps and nothing before 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    entries = []
    for folder, folders, files in os.walk(top):
        rel = os.path.relpath(folder, top)
        if rel != ".":
            entries.append((rel.replace(os.sep, "/") + "/", None))
        for name in files:
            path = os.path.join(folder, name)
            entries.append((os.path.relpath(path, top).replace(os.sep, "/"), path))
    entries.sort(key=lambda entry: entry[0].encode("utf-8"))
    tmp = out + ".part"
    with zipfile.ZipFile(tmp, "w") as archive:
        for name, path in entries:
            info = zipfile.ZipInfo(name, stamp)
            info.create_system = 3  # Unix, so that the permissions below are read
            if path is None:
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
                continue
            mode = 0o755 if name.endswith(".exe") else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
