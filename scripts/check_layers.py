#!/usr/bin/env python3
"""Checks the engine's folder layering: reads every #include "folder/..." line
of the engine's sources, prints the folder-level include graph and fails on
any include from a folder to one at or above its own place in LAYERS (an
upward include) other than a folder's includes of itself."""
import os
import re
import sys

# Bottom first. A folder may include only the folders listed before it.
LAYERS = [
    "seam",            # the platform seam: headers only
    "core",            # heap, arrays, math, fatal errors, clock, context
    "gl",              # the GL entry table
    "audio",
    "shaders",
    "timeline",
    "mesh",
    "render",
    "text",
    "scenes",
    "app",             # start-up, load sequence, loading screen
    "platform/linux",  # the seam's implementations, linked by executables
    "platform/win32",
]
SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The layer that a root-relative path belongs to (longest match), or None."""
    best = None
    for layer in LAYERS:
        if path == layer or path.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    return best


def include_graph(root):
    """{(from, to): [file:line, ...]} over every engine source."""
    edges = {}
    for layer in LAYERS:
        top = os.path.join(root, layer)
        for directory, subdirs, files in os.walk(top):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                source = folder_of(rel)
                if source != layer:
                    continue  # a nested layer walks its own files
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                for match in INCLUDE.finditer(text):
                    target = folder_of(match.group(1))
                    if target is None:
                        continue  # generated headers and system headers
                    line = text.count("\n", 0, match.start()) + 1
                    edges.setdefault((source, target), []).append(f"{rel}:{line}")
    return edges


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    files = sum(1 for layer in LAYERS for _, _, names in os.walk(os.path.join(root, layer))
                for name in names if name.endswith(SOURCE_SUFFIXES))
    if files == 0:
        # A wrong root would otherwise pass without a file checked.
        print(f"check_layers: no engine sources under {root}", file=sys.stderr)
        return 1
    edges = include_graph(root)
    rank = {layer: i for i, layer in enumerate(LAYERS)}
    print("Folder include graph (bottom first; count of include lines):")
    upward = []
    for layer in LAYERS:
        targets = sorted((t for (s, t) in edges if s == layer and t != layer), key=rank.get)
        listed = ", ".join(f"{t} ({len(edges[(layer, t)])})" for t in targets) or "-"
        print(f"  {layer:15} -> {listed}")
        for t in targets:
            if rank[t] > rank[layer]:
                upward.extend(f"{where}: {layer} includes {t}" for where in edges[(layer, t)])
    if upward:
        print(f"{len(upward)} upward include(s):")
        for line in upward:
            print("  " + line)
        return 1
    print("No upward includes.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
