#!/usr/bin/env python3
"""Checks the committed .ts files against the sources.

lupdate reads the sources into copies of the files: a text the sources have
and a file lacks comes out unfinished, a text a file has and the sources no
longer have comes out vanished or obsolete. Every message must then be
finished in both files; the Chinese file gives every text unchanged (the
sources' texts are the program's texts of record), the English file has no
CJK character, and a translation keeps its source's placeholders. Last,
lrelease must compile every file without an unfinished or ignored text.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

CJK = re.compile("[\u2e80-\u9fff\u3000-\u303f\uff00-\uffef\uf900-\ufaff]")
PLACEHOLDER = re.compile(r"%\d")


def Problems(path, language):
    found = []
    messages = 0
    for context in ElementTree.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            messages += 1
            source = message.findtext("source") or ""
            translation = message.find("translation")
            text = translation.text or "" if translation is not None else ""
            kind = translation.get("type") if translation is not None else "missing"
            where = f"{os.path.basename(path)}: {name}: {source!r}"
            if kind in ("unfinished", "missing"):
                found.append(f"{where}: not translated (a new text: translate it in both files)")
            elif kind in ("vanished", "obsolete"):
                found.append(f"{where}: no longer in the sources (run the update_translations target)")
            elif not text:
                found.append(f"{where}: empty translation")
            elif language == "zh_CN" and text != source:
                found.append(f"{where}: the Chinese text must be the source text, is {text!r}")
            elif language == "en" and CJK.search(text):
                found.append(f"{where}: CJK character in the English text {text!r}")
            elif sorted(PLACEHOLDER.findall(text)) != sorted(PLACEHOLDER.findall(source)):
                found.append(f"{where}: placeholders differ in {text!r}")
    if messages == 0:
        found.append(f"{os.path.basename(path)}: no messages at all")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--lrelease", required=True)
    parser.add_argument("--sources", required=True, help="file listing the sources lupdate reads")
    parser.add_argument("--include", action="append", default=[], help="a folder the sources include from")
    parser.add_argument("ts_files", nargs="+")
    arguments = parser.parse_args()

    problems = []
    with tempfile.TemporaryDirectory() as folder:
        for ts_file in arguments.ts_files:
            language = re.search(r"quillo_(\w+)\.ts$", ts_file).group(1)
            copy = os.path.join(folder, os.path.basename(ts_file))
            shutil.copyfile(ts_file, copy)
            includes = [option for folder in arguments.include for option in ("-I", folder)]
            update = subprocess.run([arguments.lupdate, "@" + arguments.sources, *includes, "-locations", "none",
                                     "-ts", copy], capture_output=True, text=True)
            if update.returncode != 0:
                problems.append(f"lupdate failed on {ts_file}:\n{update.stdout}{update.stderr}")
                continue
            problems += Problems(copy, language)

            release = subprocess.run([arguments.lrelease, ts_file, "-qm", os.path.join(folder, language + ".qm")],
                                     capture_output=True, text=True)
            said = release.stdout + release.stderr
            generated = re.search(r"Generated (\d+) translation\(s\) \((\d+) finished and (\d+) unfinished\)", said)
            if release.returncode != 0 or generated is None or generated.group(3) != "0" or "Ignored" in said:
                problems.append(f"lrelease reports unfinished or untranslated texts in {ts_file}:\n{said}")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s); see Translations in CONTRIBUTING.md")
        return 1
    print("every text translated in " + ", ".join(os.path.basename(f) for f in arguments.ts_files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
