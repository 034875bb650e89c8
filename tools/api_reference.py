#!/usr/bin/env python3
"""The reference of kesmir's public interface, docs/library.md, written from
the headers in include/kesmir/ and their own comments: for each header its
opening comment, then its declarations as a programmer uses them, each with
the comment above it; private members and the bodies of inline functions
are left out.

    tools/api_reference.py [--check] [ROOT]

writes ROOT/docs/library.md (ROOT: the source tree, by default the one this
script is in); with --check it writes nothing and fails when the file is
not what the headers give, saying how to write it anew.
"""

import pathlib
import re
import sys

# The order a reader meets them in: the one include first, the console and
# its vocabulary, the toolkit, the terminal, the testing backend.
ORDER = ["kesmir", "console", "backend", "screen", "colours", "keys", "pc_keyboard", "glyphs",
         "cp437", "toolkit", "window", "bar_menu", "terminal", "scripted_backend", "export"]

TITLE = "# The kesmir library: its public interface"
PREAMBLE = """\
Written from the headers in `include/kesmir/` by `tools/api_reference.py`
(`make docs` writes it anew; a test holds it to the headers). Each header
compiles on its own; `kesmir/kesmir.h` includes them all. Everything is in
the namespace `kesmir`. Private members and the bodies of inline functions
are left out; the headers themselves say no more than this.
"""


def opening_comment(lines):
    """The header's first comment, as prose, and the lines after it."""
    prose = []
    index = 0
    while index < len(lines) and lines[index].startswith("//"):
        prose.append(lines[index][2:].strip())
        index += 1
    return " ".join(p for p in prose if p), lines[index:]


def without_bodies(text):
    """The text with every function body (a brace after a parameter list,
    with or without const, override or an initializer list) replaced by a
    semicolon, and every private section of a class left out."""
    out = []
    depth_skip = 0
    i = 0
    while i < len(text):
        c = text[i]
        if c == "{" and opens_body(text[:i]):
            depth_skip = skip_block(text, i)
            # Drop what stood between the parameters and the body (": x_(x)").
            out_text = "".join(out)
            # On a line of code: a comment's "(...):" is no initializer list.
            out_text = re.sub(r"(^[^\n/]*\))\s*:(?!:)[^;{}]*\Z", r"\1", out_text, flags=re.M)
            out = [out_text.rstrip() + ";"]
            i = depth_skip
            # A semicolon after the body (a class's inline member) goes too.
            continue
        out.append(c)
        i += 1
    return "".join(out)


def opens_body(before):
    """Whether a brace after `before` opens a function's body."""
    statement = re.split(r"[;{}]", before)[-1]
    statement = re.sub(r"//[^\n]*", "", statement).strip()
    if re.match(r"^(class|struct|enum|namespace|union)\b", statement):
        return False
    if "=" in statement.split("(")[0]:
        return False  # an initialiser, not a body
    return bool(re.search(r"\)\s*(const\s*)?(override\s*)?(noexcept\s*)?$", statement) or
                re.search(r"\)\s*:\s*.*\)$", statement, re.S))


def skip_block(text, start):
    """The index just past the block that opens at text[start]."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def without_private(lines):
    """Lines with each class's private part left out: from `private:` up to
    the class's closing brace."""
    out = []
    skipping = None
    for line in lines:
        if skipping is not None:
            if re.match(r"^" + skipping + r"};", line):
                skipping = None
                out.append(line)
            continue
        match = re.match(r"^(\s*)private:\s*$", line)
        if match:
            # The class's members stand one level in from its braces.
            skipping = match.group(1)[:-1] if match.group(1) else ""
            while out and out[-1].strip() == "":
                out.pop()
            continue
        out.append(line)
    return out


def declarations(lines):
    """The header's declarations, as a programmer uses them."""
    kept = []
    marker = "KESMIR_EXPORT "
    continued = False  # a declaration that lost the marker goes on here
    for line in lines:
        stripped = line.strip()
        if stripped.startswith(("#pragma", "#include", "#define")):
            continue
        if re.match(r"^(namespace kesmir \{|}\s*// namespace kesmir$)", stripped):
            continue
        if continued and line.startswith(" " * len(marker)):
            line = line[len(marker):]
        if marker in line:
            continued = not stripped.endswith((";", "{"))
            line = line.replace(marker, "")
        elif continued:
            continued = not stripped.endswith((";", "{"))
        kept.append(line)
    text = without_bodies("\n".join(without_private(kept)))
    text = re.sub(r";\s*;", ";", text)
    text = re.sub(r"\n{3,}", "\n\n", text)
    return text.strip("\n")


def header_section(path):
    lines = path.read_text(encoding="utf-8").splitlines()
    prose, rest = opening_comment(lines)
    name = "kesmir/" + path.name
    section = [f"## `{name}`", "", prose, ""]
    body = declarations(rest)
    if body:
        section += ["```cpp", body, "```", ""]
    return section


def reference(root):
    include = root / "include" / "kesmir"
    names = sorted(p.stem for p in include.glob("*.h"))
    unknown = [n for n in names if n not in ORDER]
    if unknown:
        raise SystemExit(f"api_reference.py: place {', '.join(unknown)} in ORDER")
    ordered = [n for n in ORDER if n in names]
    out = [TITLE, "", PREAMBLE.rstrip(), ""]
    out += [f"- [`kesmir/{n}.h`](#kesmir{n.replace('_', '')}h)" for n in ordered]
    out.append("")
    for name in ordered:
        out += header_section(include / f"{name}.h")
    return "\n".join(out).rstrip() + "\n"


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    root = pathlib.Path(rest[0]) if rest else pathlib.Path(__file__).resolve().parent.parent
    target = root / "docs" / "library.md"
    text = reference(root)
    if check:
        if not target.exists() or target.read_text(encoding="utf-8") != text:
            print(f"{target} is not what the headers give: run make docs (or "
                  "tools/api_reference.py) to write it anew", file=sys.stderr)
            return 1
        print(f"{target}: as the headers give it")
        return 0
    target.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
