#!/usr/bin/python3
"""The CSV export as LibreOffice Calc opens it under Italian settings: csv_esempio writes the
files of players whose names a spreadsheet could misread, and Calc converts each (headless,
its own profile, LC_ALL=it_IT.UTF-8) to a flat OpenDocument sheet that is read back cell by
cell. It uses the choices of Calc's text import dialog for such a file: Unicode (UTF-8), the
semicolon as separator, the quote as text delimiter, Italian as the language of the numbers;
once more with the comma and the tab ticked too, as a dialog left from an earlier file may be.

  check_calc.py CSV_ESEMPIO WORK

Every field must be a cell of its own, equal to what an RFC 4180 reader (Python's csv) reads;
counts and decimals numbers (84,6 as 84.6), the date a date and the time a time; names text,
accents intact, and a name that starts like a formula kept as text. Exits 77 where Calc or
the Italian locale is missing."""

import csv
import glob
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

SKIPPED = 77
NS = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
      "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
      "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
# Calc's CSV filter options: separators, text delimiter, character set (76 is UTF-8), first
# row, column formats (none: Calc recognises them), language (1040 is Italian).
OPTIONS = {"semicolon": "CSV:59,34,76,1,,1040", "semicolon, comma and tab": "CSV:59/44/9,34,76,1,,1040"}
NUMBERS = ("Esatte", "Sbagliate", "Totale", "Durata (minuti)", "Livello",
           "Tempo di gioco (secondi)", "Esatte (%)")
# The names csv_esempio gives, in the order of its files.
NAMES = ["Niccol\u00f2", "=1+1", "+39", "-Anna", "@Sole", "Rossi; Anna", 'Bea, "la grande"',
         "due\nrighe"]

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition


def attr(node, ns, name):
    return node.get("{%s}%s" % (NS[ns], name))


def cells(path):
    """The rows of the first sheet of a flat OpenDocument file: (type, value, text) a cell."""
    rows = []
    sheet = ET.parse(path).getroot().find(".//table:table", NS)
    for row in sheet.iter("{%s}table-row" % NS["table"]):
        out = []
        for cell in row.findall("table:table-cell", NS):
            kind = attr(cell, "office", "value-type")
            value = (attr(cell, "office", "value") or attr(cell, "office", "date-value")
                     or attr(cell, "office", "time-value"))
            shown = "\n".join("".join(p.itertext()) for p in cell.findall("text:p", NS))
            repeat = int(attr(cell, "table", "number-columns-repeated") or "1")
            out += [(kind, value, shown)] * min(repeat, 50)
        while out and out[-1][0] is None:  # the empty cells after the last one
            out.pop()
        if out:
            rows.append(out)
    return rows


def main():
    example, work = sys.argv[1], sys.argv[2]
    soffice = shutil.which("soffice")
    if soffice is None:
        print("check_calc: skipped: LibreOffice (package libreoffice-calc-nogui) is missing")
        return SKIPPED
    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if not any(l.lower().replace("-", "") == "it_it.utf8" for l in locales):
        print("check_calc: skipped: the it_IT.UTF-8 locale is not generated")
        return SKIPPED
    shutil.rmtree(work, ignore_errors=True)
    folder = os.path.join(work, "csv")
    subprocess.run([example, folder], check=True, timeout=60)
    files = sorted(glob.glob(os.path.join(folder, "*.csv")),
                   key=lambda f: int(os.path.basename(f)[:-4]))
    check(len(files) == len(NAMES), "one file a player: %d" % len(files))

    env = dict(os.environ, LC_ALL="it_IT.UTF-8", LANG="it_IT.UTF-8", HOME=work)
    for what, options in OPTIONS.items():
        out = os.path.join(work, what.replace(" ", "-").replace(",", ""))
        profile = "file://" + os.path.join(work, "profilo")
        subprocess.run([soffice, "--headless", "--norestore", "-env:UserInstallation=" + profile,
                        "--infilter=" + options, "--convert-to", "fods", "--outdir", out] + files,
                       env=env, check=True, timeout=180, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        for number, path in enumerate(files):
            name = NAMES[number]
            with open(path, "rb") as raw:
                data = raw.read()
            check(data.startswith(b"\xef\xbb\xbf"), "%s begins with the byte order mark" % path)
            with open(path, newline="", encoding="utf-8-sig") as text:
                expected = list(csv.reader(text, delimiter=";"))
            got = cells(os.path.join(out, os.path.basename(path)[:-4] + ".fods"))
            label = "%s (%s)" % (os.path.basename(path), what)
            if not check(len(got) == len(expected) == 3,
                         "%s: the header and two games, as three rows: %d" % (label, len(got))):
                continue
            header = expected[0]
            check([c[2] for c in got[0]] == header, "%s: the header, a word a cell: %r"
                  % (label, [c[2] for c in got[0]]))
            for row, want in zip(got[1:], expected[1:]):
                check(len(row) == len(want) == len(header),
                      "%s: every field in its own cell: %d cells for %d fields"
                      % (label, len(row), len(want)))
                fields = dict(zip(header, want))
                seen = dict(zip(header, row))
                check(seen["Data"][0] == "date" and seen["Data"][1] == fields["Data"],
                      "%s: the date is a date: %r" % (label, seen["Data"]))
                check(seen["Ora"][0] == "time", "%s: the time is a time: %r" % (label, seen["Ora"]))
                for column in NUMBERS:
                    kind, value, _ = seen[column]
                    check(kind == "float" and value is not None
                          and float(value) == float(fields[column].replace(",", ".")),
                          "%s: %s %r is the number %s: %r" % (label, column, fields[column],
                                                               fields[column], seen[column]))
                kind, _, shown = seen["Giocatore"]
                inert = ("'" + name) if name[:1] in "=+-@" else name
                check(kind == "string" and shown == inert == fields["Giocatore"],
                      "%s: the name %r is the text %r: %r" % (label, name, inert, seen["Giocatore"]))
    print("check_calc: %s" % ("%d check(s) failed" % len(failures) if failures else "all checks held"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
