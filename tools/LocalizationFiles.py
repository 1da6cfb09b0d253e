#!/usr/bin/env python3
"""Writes the derived translation files of resources/Localization from the language files.

Each language file holds, for every identifier, the identifier (outside quotes, so the game's
reader skips it) and then its quoted meaning, which may span lines. English.txt decides the identifiers and their order.
From it and the languages listed in Languages.txt this writes:
  IDENTIFIERS  the identifiers, in order
  SOURCES      the reference (English) text of each
  EMPTY        an empty text for each
  LONGEST      the longest meaning of each across the languages (first one on a tie)
Run it after adding an identifier or changing a meaning:  tools/LocalizationFiles.py
With --check it changes nothing and fails when a derived file is out of date.
"""
import json
import pathlib
import re
import sys

FOLDER = pathlib.Path(__file__).resolve().parent.parent / "resources" / "Localization"


def read_values(text):
    """The quoted values of a text, as the game's reader reads them."""
    values, i = [], 0
    while True:
        start = text.find('"', i)
        if start < 0:
            return values
        value, j = [], start + 1
        while True:
            end = text.find('"', j)
            if end < 0:
                raise ValueError("a value is never closed")
            value.append(text[j:end])
            if end + 1 < len(text) and text[end + 1] == '"':
                value.append('"')
                j = end + 2
                continue
            i = end + 2
            break
        values.append("".join(value))


def read_language_file(path):
    """(identifier, meaning) pairs: each meaning is preceded by its identifier outside the quotes."""
    text = path.read_text(encoding="utf-8")
    rows, i = [], 0
    while True:
        start = text.find('"', i)
        if start < 0:
            if text[i:].strip():
                raise ValueError(f"{path.name}: text after the last meaning")
            return rows
        label = text[i:start].strip()
        if not re.fullmatch(r"[A-Z][A-Z0-9_]*", label):
            raise ValueError(f"{path.name}: expected an identifier before meaning {len(rows) + 1}, found {label!r}")
        value, j = [], start + 1
        while True:
            end = text.find('"', j)
            if end < 0:
                raise ValueError(f"{path.name}: meaning {len(rows) + 1} is never closed")
            value.append(text[j:end])
            if end + 1 < len(text) and text[end + 1] == '"':
                value.append('"')
                j = end + 2
                continue
            i = end + 1
            break
        rows.append((label, "".join(value)))


def quoted(value):
    return '"' + value.replace('"', '""') + '"'


def main():
    check = "--check" in sys.argv[1:]
    languages = [json.loads(v)["name"] for v in read_values((FOLDER / "Languages.txt").read_text(encoding="utf-8"))]
    english = read_language_file(FOLDER / "English.txt")
    identifiers = [identifier for identifier, _ in english]
    longest = [meaning for _, meaning in english]
    for name in languages:
        rows = read_language_file(FOLDER / f"{name}.txt")
        if [identifier for identifier, _ in rows] != identifiers:
            raise SystemExit(f"{name}.txt: its identifiers differ from English.txt's")
        for i, (_, meaning) in enumerate(rows):
            if len(meaning) > len(longest[i]):
                longest[i] = meaning
    wanted = {
        "IDENTIFIERS.txt": "".join(quoted(i) + "\n" for i in identifiers),
        "SOURCES.txt": "".join(quoted(m) + "\n" for _, m in english),
        "EMPTY.txt": '""\n' * len(identifiers),
        "LONGEST.txt": "".join(quoted(m) + "\n" for m in longest),
    }
    stale = [name for name, text in wanted.items()
             if not (FOLDER / name).exists() or (FOLDER / name).read_text(encoding="utf-8") != text]
    if check:
        if stale:
            raise SystemExit("out of date: " + ", ".join(stale) + " (run tools/LocalizationFiles.py)")
        return
    for name in stale:
        (FOLDER / name).write_text(wanted[name], encoding="utf-8")
        print("wrote", name)


if __name__ == "__main__":
    main()
