#!/usr/bin/env python3
"""Checks the include structure of src/.

Every #include "folder/file.h" must point down the layer order

    main.cpp
    shell
    commands, finance
    functions, io, calendar
    arith
    store
    platform

(a folder includes its own files and those of lower layers only; folders of
one layer do not include each other), and no two units may depend on each
other, directly or through others. A unit is a header and its source file
(x.h and x.cpp); a source file without a header is a unit of its own.

Exit status 0 when all is well, 1 with a line per fault otherwise.
Usage: tools/check_includes.py [SRC_DIR]
"""
import pathlib
import re
import sys

LAYERS = {
    'platform': 0,
    'store': 1,
    'arith': 2,
    'functions': 3, 'io': 3, 'calendar': 3,
    'commands': 4, 'finance': 4,
    'shell': 5,
    '': 6,  # main.cpp
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit_of(rel):
    """The unit a file belongs to: its path without the extension."""
    return str(rel.with_suffix(''))


def folder_of(name):
    parts = name.split('/')
    return parts[0] if len(parts) > 1 else ''


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else 'src')
    faults = []
    graph = {}
    files = sorted(p for p in src.rglob('*') if p.suffix in ('.h', '.cpp'))
    for path in files:
        rel = path.relative_to(src)
        unit = unit_of(rel)
        folder = folder_of(str(rel))
        if folder not in LAYERS:
            faults.append(f'{rel}: folder {folder!r} has no place in the layer order')
            continue
        graph.setdefault(unit, set())
        text = path.read_text(encoding='utf-8', errors='replace')
        for target in INCLUDE.findall(text):
            if not (src / target).is_file():
                faults.append(f'{rel}: includes {target}, which is not in {src}')
                continue
            to_folder = folder_of(target)
            to_unit = unit_of(pathlib.Path(target))
            if to_unit != unit:
                graph[unit].add(to_unit)
            if to_folder == folder:
                continue
            if to_folder not in LAYERS or LAYERS[to_folder] >= LAYERS[folder]:
                faults.append(f'{rel}: includes {target}, which is not in a lower layer')
    faults += cycles(graph)
    for fault in faults:
        print(fault)
    if not faults:
        print(f'includes: {len(files)} files, {len(graph)} units, all pointing down, no cycle')
    return 1 if faults else 0


def cycles(graph):
    """One line per group of units that depend on each other (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append('cycle between units: ' + ', '.join(sorted(group)))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


if __name__ == '__main__':
    sys.exit(main())
