"""Checks the #include "..." lines of the tree against the layers of the package.

Fails, naming file and line, on an include that goes up a layer (or sideways into a peer of
the same rank) and on a cycle between units (a unit is a name.h / name.cpp pair).

Usage: python3 -B include_layers.py SOURCE_ROOT
"""

import os
import re
import sys

# Layers, top to bottom; each may include itself and what is below it. A path belongs to the
# longest prefix that names it. Entries on one row are peers: neither may include the other.
LAYERS = [
    ["apps", "bench", "tests"],
    ["reader", "spooler", "mime"],
    ["common", "resources"],
    ["platform"],
]
# Inside reader/, its own stack, top to bottom.
READER_LAYERS = [
    ["reader/frontend"],
    ["reader/commands"],
    ["reader/compose"],
    ["reader/ops"],
    ["reader/core"],
    ["reader/config"],
    ["reader/screen"],
]

# Edges allowed against the rules while a change removes them, listed edge by edge so that
# nothing new hides behind them; an entry that is no longer in the tree fails the test until it
# is taken out. None today.
KNOWN_EXCEPTIONS = []

SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SKIPPED_DIRS = {"build", ".git", "__pycache__"}


def rank_in(table, path):
    """(rank, name) of the row of table whose name is the longest prefix of path, or None."""
    best = None
    for rank, row in enumerate(table):
        for name in row:
            if (path == name or path.startswith(name + "/")) and (
                    best is None or len(name) > len(best[1])):
                best = (rank, name)
    return best


def may_include(source, target):
    """True when the file at root-relative path source may include the one at target.
    Paths outside every layer (scripts, packaging) are not checked."""
    source_top, target_top = rank_in(LAYERS, source), rank_in(LAYERS, target)
    if source_top is None or target_top is None:
        return True
    if source_top[1] != target_top[1]:
        return target_top[0] > source_top[0]
    if source_top[1] != "reader":
        return True
    source_sub, target_sub = rank_in(READER_LAYERS, source), rank_in(READER_LAYERS, target)
    if source_sub is None or target_sub is None or source_sub[1] == target_sub[1]:
        return True
    return target_sub[0] > source_sub[0]


def layer_name(path):
    found = rank_in(READER_LAYERS, path) or rank_in(LAYERS, path)
    return found[1] if found else path


def source_files(root):
    for directory, subdirs, files in os.walk(root):
        rel_dir = os.path.relpath(directory, root)
        subdirs[:] = sorted(
            d for d in subdirs
            if d not in SKIPPED_DIRS and not (rel_dir == "." and d.startswith("build")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(rel_dir, name))


def resolve(root, including, spelled):
    """The root-relative path an include names: beside the including file first, as the
    compiler looks for a quoted name, then from the source root. None when neither exists."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), spelled))
    for candidate in (beside, os.path.normpath(spelled)):
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def read_includes(root):
    """[(file, line number, spelled name, resolved path or None)] for the whole tree."""
    found = []
    for path in source_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE_LINE.match(line)
                if match:
                    spelled = match.group(1)
                    found.append((path, number, spelled, resolve(root, path, spelled)))
    return found


def unit_of(path):
    return os.path.splitext(path)[0]


def strongly_connected(nodes, edges):
    """Tarjan's components of the graph, each as a sorted list, in a stable order."""
    index = {}
    low = {}
    on_stack = set()
    stack = []
    components = []
    counter = [0]

    def visit(start):
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = counter[0]
                    counter[0] += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(edges.get(succ, ())))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))

    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return sorted(components)


def check(root, exceptions):
    """The list of failure lines for the tree at root; empty when it keeps the layers."""
    failures = []
    allowed = set(exceptions)
    used = set()
    unit_edges = {}
    edge_sites = {}
    for path, number, spelled, target in read_includes(root):
        if target is None:
            continue  # a system or generated header; the compiler reports a missing one
        if (path, target) in allowed:
            used.add((path, target))
            continue
        if not may_include(path, target):
            failures.append(
                f"{path}:{number}: includes \"{spelled}\": {layer_name(path)} may not include "
                f"{layer_name(target)} (an include up a layer or into a peer)")
        source_unit, target_unit = unit_of(path), unit_of(target)
        if source_unit != target_unit:
            unit_edges.setdefault(source_unit, set()).add(target_unit)
            edge_sites.setdefault((source_unit, target_unit), []).append(f"{path}:{number}")
    for component in strongly_connected(set(unit_edges), unit_edges):
        if len(component) < 2:
            continue
        members = set(component)
        failures.append("cycle between units {" + ", ".join(component) + "}:")
        for source in component:
            for target in sorted(unit_edges.get(source, ())):
                if target in members:
                    for site in edge_sites[(source, target)]:
                        failures.append(f"  {site}: {source} -> {target}")
    for stale in sorted(allowed - used):
        failures.append(
            f"known exception {stale[0]} -> {stale[1]} is no longer in the tree: "
            "remove it from KNOWN_EXCEPTIONS")
    return failures


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    failures = check(os.path.abspath(argv[1]), KNOWN_EXCEPTIONS)
    for line in failures:
        print(line)
    if failures:
        return 1
    print("includes keep the layers; no cycles between units")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
