#!/usr/bin/env python3
"""Finds include loops among the program's modules.

A module is a file pair (app/main_window.h and app/main_window.cpp are one
module, app/main_window). Module A uses module B when a file of A includes
B's header. A loop is a module that uses itself through others: app/app_shell
using app/main_window while app/main_window uses app/app_shell. That is
stricter than loops of files, which a .cpp never closes.

    tools/include_loops.py [ROOT [FOLDER...]]

ROOT is the source tree (default: this file's parent's parent), the folders
those searched (default: app editors). Prints each loop found and exits 1, or
prints the number of modules and uses checked and exits 0.
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def modules(root, folders):
    """Every module of the folders, with the files that make it."""
    found = {}
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".h", ".cpp") and path.is_file():
                found.setdefault(path.relative_to(root).with_suffix("").as_posix(), []).append(path)
    return found


def uses(root, found):
    """Module -> the modules it uses, each with the file and line that include it."""
    graph = {name: {} for name in found}
    for name, files in found.items():
        for path in files:
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                used = str(Path(match.group(1)).with_suffix("").as_posix())
                if used in found and used != name:
                    graph[name].setdefault(used, f"{path.relative_to(root).as_posix()}:{number}")
    return graph


def loops(graph):
    """The strongly connected groups of more than one module (Tarjan)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        # iterative, so that a long chain cannot exhaust Python's recursion
        work = [(node, iter(sorted(graph[node])))]
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        while work:
            current, edges = work[-1]
            advanced = False
            for used in edges:
                if used not in index:
                    index[used] = low[used] = counter[0]
                    counter[0] += 1
                    stack.append(used)
                    on_stack.add(used)
                    work.append((used, iter(sorted(graph[used]))))
                    advanced = True
                    break
                if used in on_stack:
                    low[current] = min(low[current], index[used])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[current])
            if low[current] == index[current]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == current:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    folders = argv[2:] or ["app", "editors"]
    found = modules(root, folders)
    graph = uses(root, found)
    groups = loops(graph)
    for group in groups:
        print("include loop among " + ", ".join(group) + ":")
        for name in group:
            for used, where in sorted(graph[name].items()):
                if used in group:
                    print(f"  {name} uses {used} ({where})")
    if groups:
        return 1
    count = sum(len(u) for u in graph.values())
    print(f"no include loop: {len(found)} modules of {', '.join(folders)}, {count} uses")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
