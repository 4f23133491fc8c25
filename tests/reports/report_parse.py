#!/usr/bin/python3
"""Reads a report back with a real parser and prints what it found as JSON.

usage: report_parse.py csv|xml|html FILE [SEPARATOR_HEX]
Common keys: "bom" (starts with EF BB BF), "crlf" (ends with CR LF and holds no CR or LF
outside the CR LF pairs). csv: "rows" (lists of fields). xml: "xmllint" (exit code and
messages) and "root" (tag, text, children, recursively). html: "h5" texts and "tables"
(rows of cell texts).
"""
import csv
import io
import json
import subprocess
import sys


def element(e):
    return {"tag": e.tag, "text": e.text or "", "children": [element(c) for c in e]}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    out = {"bom": data.startswith(b"\xef\xbb\xbf")}
    body = data[3:] if out["bom"] else data
    pieces = body.split(b"\r\n")
    out["crlf"] = body.endswith(b"\r\n") and all(b"\r" not in p and b"\n" not in p for p in pieces)
    text = body.decode("utf-8")
    if kind == "csv":
        sep = bytes.fromhex(sys.argv[3]).decode("utf-8") if len(sys.argv) > 3 else ","
        out["rows"] = list(csv.reader(io.StringIO(text, newline=""), delimiter=sep))
    elif kind == "xml":
        lint = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
        out["xmllint"] = {"code": lint.returncode, "messages": lint.stderr}
        import xml.etree.ElementTree as ET
        out["root"] = element(ET.fromstring(data))
    elif kind == "html":
        import html5lib
        doc = html5lib.parse(data, namespaceHTMLElements=False, transport_encoding="utf-8")
        out["h5"] = ["".join(h.itertext()) for h in doc.iter("h5")]
        out["tables"] = [[["".join(td.itertext()) for td in tr if td.tag in ("td", "th")]
                          for tr in table.iter("tr")] for table in doc.iter("table")]
    json.dump(out, sys.stdout)


main()
