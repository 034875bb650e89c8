#!/usr/bin/env python3
"""Makes a picture of the main menu with kesmir-shot, parses it as XML and
checks that it holds the 2,000 cells of the screen with the right colours
and glyphs in a few known cells; then checks the tool's answers to bad
arguments.

usage: check_picture.py PATH/TO/kesmir-shot
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
XLINK = "{http://www.w3.org/1999/xlink}"
W, H = 10, 20
COLUMNS, ROWS = 80, 25

BLUE, GREY, BLACK, WHITE = "#0000AA", "#AAAAAA", "#000000", "#FFFFFF"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(shot, *args):
    return subprocess.run([shot, *args], capture_output=True, timeout=30)


def read_cells(root):
    """(column, row) -> dict(bg=..., bgs=n, glyph=..., fg=..., glyphs=n)."""
    cells = {(c, r): {"bg": None, "bgs": 0, "glyph": None, "fg": None, "glyphs": 0}
             for c in range(1, COLUMNS + 1) for r in range(1, ROWS + 1)}

    def glyph(x0, x1, y0, y1, char, fg):
        for r in range(y0 // H, -(-y1 // H)):
            for c in range(x0 // W, -(-x1 // W)):
                cell = cells[(c + 1, r + 1)]
                cell["glyph"], cell["fg"] = char, fg
                cell["glyphs"] += 1

    cursors = []
    for rect in root.iter(SVG + "rect"):
        cls = rect.get("class", "")
        x, y = int(rect.get("x")), int(rect.get("y"))
        w, h = int(rect.get("width")), int(rect.get("height"))
        fill = rect.get("fill")
        if cls == "bg":
            assert y % H == 0 and h == H and x % W == 0 and w % W == 0, rect.attrib
            for c in range(x // W, (x + w) // W):
                cell = cells[(c + 1, y // H + 1)]
                cell["bg"] = fill
                cell["bgs"] += 1
        elif cls == "cursor":
            cursors.append(rect.attrib)
        elif cls.startswith("g"):
            if fill.startswith("url("):  # a shade's pattern: url(#pXXXX-RRGGBB)
                fill = "#" + fill.split("-")[1].rstrip(")")
            glyph(x, x + w, y, y + h, chr(int(cls[1:], 16)), fill)
    for use in root.iter(SVG + "use"):
        href = use.get(XLINK + "href")
        x, y = int(use.get("x")), int(use.get("y"))
        glyph(x, x + W, y, y + H, chr(int(href[2:], 16)), use.get("fill"))
    for text in root.iter(SVG + "text"):
        xs = [int(v) for v in text.get("x").split()]
        chars = text.text or ""
        check(len(xs) == len(chars), "a text has %d positions for %d characters" % (len(xs), len(chars)))
        y = int(text.get("y"))
        for x, char in zip(xs, chars):
            glyph(x, x + 1, y - 1, y, char, text.get("fill"))
    return cells, cursors


def check_main_menu(shot):
    made = run(shot, "--keys", "", "--title", "kesmir: the main menu")
    check(made.returncode == 0, "kesmir-shot failed: %r" % made.stderr)
    try:
        root = ET.fromstring(made.stdout)
    except ET.ParseError as error:
        failures.append("the picture is not well-formed XML: %s" % error)
        return
    check(root.tag == SVG + "svg", "the root is %s, not svg" % root.tag)
    check((root.get("width"), root.get("height"), root.get("viewBox")) == ("800", "500", "0 0 800 500"),
          "picture size %r" % root.attrib)
    title = root.find(SVG + "title")
    check(title is not None and title.text == "kesmir: the main menu", "the title is missing")

    cells, cursors = read_cells(root)
    covered = sum(cell["bgs"] for cell in cells.values())
    check(covered == 2000, "backgrounds cover %d cells, not 2,000" % covered)
    check(all(cell["bgs"] == 1 for cell in cells.values()), "some cell has no background or two")
    check(all(cell["glyphs"] <= 1 for cell in cells.values()), "some cell has two glyphs")
    check(not cursors, "the cursor shows, but the menu hides it")

    # (column, row): glyph (None: blank), foreground, background
    known = {
        (1, 1): ("\u2554", BLUE, GREY),     # the frame's corner
        (80, 1): ("\u2557", BLUE, GREY),
        (1, 3): ("\u2560", BLUE, GREY),     # a divider
        (80, 22): ("\u2563", BLUE, GREY),
        (1, 24): ("\u255a", BLUE, GREY),
        (28, 2): (None, None, GREY),        # the title bar, before the title
        (29, 2): ("K", BLUE, GREY),
        (51, 2): ("o", BLUE, GREY),
        (2, 4): ("\u2592", WHITE, BLUE),    # the backdrop
        (79, 21): ("\u2592", WHITE, BLUE),
        (5, 7): ("\u2553", BLUE, GREY),     # the menu frame
        (7, 7): ("<", BLUE, GREY),
        (14, 7): (">", BLUE, GREY),
        (6, 8): (None, None, BLACK),        # the highlight on the first line
        (8, 8): ("A", BLUE, BLACK),
        (8, 9): (None, None, BLACK),        # a covered initial
        (9, 9): ("b", BLUE, GREY),
        (5, 9): ("\u2551", BLACK, BLUE),
        (21, 9): ("\u2593", BLACK, BLUE),   # the shadow
        (6, 17): ("\u2593", BLACK, BLUE),
        (6, 16): ("<", BLUE, GREY),         # "<F1> for help"
        (21, 23): ("\u2191", BLUE, GREY),   # "<↑><↓>" in the status line
        (24, 23): ("\u2193", BLUE, GREY),
        (1, 25): (None, None, BLUE),
        (80, 25): (None, None, BLUE),
    }
    for (column, row), (char, fg, bg) in known.items():
        cell = cells[(column, row)]
        got = (cell["glyph"], cell["fg"], cell["bg"])
        check(got == (char, fg, bg), "cell (%d,%d) is %r, want %r" % (column, row, got, (char, fg, bg)))

    # --output writes the same picture.
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "menu.svg")
        again = run(shot, "--title", "kesmir: the main menu", "--output", path)
        check(again.returncode == 0 and open(path, "rb").read() == made.stdout,
              "--output does not write the picture that standard output gets")


def check_bad_arguments(shot):
    cases = [
        (["--keys", "Down Dwon"], 2, "Dwon"),
        (["--wait", "0"], 2, "--wait"),
        (["--wait", "3"], 1, "no wait 3"),
        (["--at-ms", "-5"], 2, "--at-ms"),
        (["--wait", "1", "--at-ms", "5"], 2, "choose one"),
        (["--frobnicate"], 2, "--frobnicate"),
        (["--output", "/nonexistent-folder/x.svg"], 1, "/nonexistent-folder/x.svg"),
    ]
    for args, status, said in cases:
        result = run(shot, *args)
        message = result.stderr.decode("utf-8", "replace")
        check(result.returncode == status, "%r: exit status %d, want %d" % (args, result.returncode, status))
        check(said in message, "%r: the message %r does not mention %r" % (args, message, said))
        check(result.stdout == b"", "%r: wrote to standard output" % (args,))


def main():
    shot = sys.argv[1]
    check_main_menu(shot)
    check_bad_arguments(shot)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("ok: the main menu picture holds 2,000 cells and the known ones are right")
    return 0


if __name__ == "__main__":
    sys.exit(main())
