#!/usr/bin/env python3
"""Holds the source folders to their order: a folder includes only from its own level and below.

    runtime < platform < content < shell, utils, commons < book, lessons, practice, ui < app < driver

The mains (src/*.cpp) sit above all of them. Prints every include that reaches upward and exits 1
when there is one. The build holds the same order (CMakeLists.txt: one library a level, each
seeing only its own folders and those below it); this check also covers what a build does not
compile, and says which line reaches up.
"""
import pathlib
import re
import sys

LEVELS = [["runtime"], ["platform"], ["content"], ["shell", "utils", "commons"],
          ["book", "lessons", "practice", "ui"], ["app"], ["driver"]]
RANK = {folder: n for n, group in enumerate(LEVELS) for folder in group}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/')


def upward_includes(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        rel = path.relative_to(src).parts
        if len(rel) < 2 or rel[0] not in RANK or path.suffix not in (".h", ".cpp", ".c"):
            continue
        for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if m and m.group(1) in RANK and RANK[m.group(1)] > RANK[rel[0]]:
                yield f"{path}:{n}: {rel[0]}/ includes {m.group(1)}/ above it: {line.strip()}"


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    unknown = sorted(p.name for p in src.iterdir() if p.is_dir() and p.name not in RANK)
    bad = list(upward_includes(src))
    for line in bad:
        print(line)
    if unknown:
        print("folders with no level (add them to LEVELS): " + ", ".join(unknown))
    return 1 if bad or unknown else 0


if __name__ == "__main__":
    sys.exit(main())
