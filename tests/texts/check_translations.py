#!/usr/bin/env python3
"""Fails when a translation file is stale, unfinished or drops a placeholder.

Chinese is the source language of most texts and English of the command line's
usage texts; each translation file holds the other language. Every text not
already in a file's language needs a finished translation there, with the same
%1..%99 and %n placeholders as its source, and an English translation holds no
Chinese. The committed files must be what lupdate makes of the sources now.

    check_translations.py LUPDATE ROOT TS_FILE... -- FOLDER...
"""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

CJK = re.compile("[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]")
PLACEHOLDER = re.compile(r"%(?:[1-9][0-9]?|n)")


def refresh(lupdate, root, ts_files, folders):
    """The files as lupdate makes them from the sources, in a temporary folder."""
    tmp = Path(tempfile.mkdtemp())
    copies = []
    for ts in ts_files:
        copy = tmp / ts.name
        shutil.copyfile(ts, copy)
        copies.append(copy)
    subprocess.run([lupdate, "-silent", "-locations", "none", "-no-obsolete", "-I", ".", *folders, "-ts",
                    *map(str, copies)], cwd=root, check=True, stdout=subprocess.DEVNULL)
    return tmp, copies


def message_problems(ts):
    found = []
    tree = ET.parse(ts)
    english = tree.getroot().get("language", "").startswith("en")
    for context in tree.getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            translation = message.find("translation")
            text = "".join(translation.itertext()) if translation is not None else ""
            kind = translation.get("type") if translation is not None else "unfinished"
            where = f'{ts.name}: {name}: "{source}"'
            if bool(CJK.search(source)) != english:
                continue  # already in this file's language
            if kind in ("unfinished", "vanished", "obsolete") or not text:
                found.append(f"{where} has no finished translation")
                continue
            if sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
                found.append(f'{where}: the translation "{text}" does not keep the placeholders')
            if english and CJK.search(text):
                found.append(f'{where}: the translation "{text}" is not English')
    return found


def main():
    split = sys.argv.index("--")
    lupdate, root = sys.argv[1], Path(sys.argv[2])
    ts_files = [Path(p) for p in sys.argv[3:split]]
    folders = sys.argv[split + 1:]
    tmp, fresh = refresh(lupdate, root, ts_files, folders)
    found = []
    for committed, made in zip(ts_files, fresh):
        if committed.read_bytes() != made.read_bytes():
            found.append(f"{committed.name} is stale: build the update_translations target and translate")
        found += message_problems(made)
    shutil.rmtree(tmp)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
