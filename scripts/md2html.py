#!/usr/bin/env python3
"""Turns one of the program's Markdown documents into a page of its own for the browser.

    md2html.py SOURCE.md TARGET.html

Uses Python-Markdown (Debian: python3-markdown) with tables, explicit heading ids ("{#id}") and
a table of contents ("[TOC]"). The page is written to a temporary file and renamed, so a
failed run never leaves half a page.
"""
import html
import os
import re
import sys
import tempfile

import markdown

STYLE = """
body { font-family: sans-serif; line-height: 1.5; max-width: 52em; margin: 2em auto; padding: 0 1em;
       color: #1b1f27; background: #ffffff; }
h1, h2, h3 { line-height: 1.25; color: #2f4f7f; }
h2 { border-bottom: 1px solid #d0d7e2; padding-bottom: 0.2em; margin-top: 2em; }
code { background: #eef1f6; padding: 0 0.25em; border-radius: 3px; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #d0d7e2; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
th { background: #eef1f6; }
.toc { background: #f4f6fa; border: 1px solid #d0d7e2; padding: 0.5em 1.5em; }
@media (prefers-color-scheme: dark) {
  body { color: #e6edf6; background: #172130; }
  h1, h2, h3 { color: #8fb8f0; }
  code, th, .toc { background: #1f2a3a; }
  th, td, h2, .toc { border-color: #2a3a52; }
  a { color: #8fb8f0; }
}
"""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    first = re.search(r"^# (.+?)(\s*\{#[^}]*\})?\s*$", text, re.M)
    title = first.group(1) if first else os.path.basename(source)
    body = markdown.markdown(
        text,
        extensions=["extra", "toc", "sane_lists"],
        extension_configs={"toc": {"title": "Contents", "toc_depth": "2-3"}},
        output_format="html5",
    )
    page = (
        '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        f"<title>{html.escape(title, quote=False)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
        f"{body}\n</body>\n</html>\n"
    )
    folder = os.path.dirname(os.path.abspath(target))
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(prefix=".md2html-", dir=folder)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(page)
        os.chmod(temp, 0o644)
        os.replace(temp, target)
    except BaseException:
        os.unlink(temp)
        raise


if __name__ == "__main__":
    main()
