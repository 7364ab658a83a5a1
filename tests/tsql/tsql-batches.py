#!/usr/bin/env python3
"""tsql-batches.py GAPS OUT SCRIPT...: writes each batch (the text between GO lines) of every T-SQL
SCRIPT into OUT as its own file, SCRIPTNAME-LINE.sql (LINE: the batch's first line), since sqlfluff's
cost grows faster than its file. A batch holding a form of GAPS is written as the statement in its
string instead; a form written "FORM => TEXT" is checked as TEXT, in the batches and in the
statement files already in OUT (see known-gaps.txt)."""
import os
import re
import sys

gaps_file, out, scripts = sys.argv[1], sys.argv[2], sys.argv[3:]
gaps, rewrites = [], []
with open(gaps_file, encoding="utf-8") as f:
    for line in f:
        if line.strip() and not line.startswith("#"):
            form, _, why = line.rstrip("\n").partition("\t")
            if not why:
                sys.exit(f"{gaps_file}: no reason given for {form!r}")
            if " => " in form:
                rewrites.append(tuple(form.split(" => ", 1)))
            else:
                gaps.append(form)


def rewritten(text):
    for form, checked_as in rewrites:
        text = text.replace(form, checked_as)
    return text


os.makedirs(out, exist_ok=True)
for statement in sorted(os.listdir(out)):
    path = os.path.join(out, statement)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if rewritten(text) != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(rewritten(text))

# EXEC (N'...'): the string, its doubled quotes undone.
exec_string = re.compile(r"EXEC\s*\(\s*N'((?:[^']|'')*)'\s*\)", re.S)

count = 0
for script in scripts:
    name = os.path.splitext(os.path.basename(script))[0]
    with open(script, encoding="utf-8-sig") as f:
        lines = f.read().split("\n")
    batch, first = [], 1
    for number, line in enumerate(lines + ["GO"], start=1):
        if line.strip().upper() != "GO":
            if not batch:
                first = number
            batch.append(line)
            continue
        text = "\n".join(batch).strip()
        batch = []
        if not text or all(l.strip().startswith("--") or not l.strip() for l in text.split("\n")):
            continue
        if any(form in text for form in gaps):
            found = exec_string.search(text)
            if not found:
                sys.exit(f"{script}:{first}: a known gap without its string")
            text = found.group(1).replace("''", "'")
        text = rewritten(text)
        with open(os.path.join(out, f"{name}-{first:04d}.sql"), "w", encoding="utf-8") as f:
            f.write(text + "\n")
        count += 1
print(f"{count} batches")
