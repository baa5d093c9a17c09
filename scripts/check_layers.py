#!/usr/bin/env python3
"""Checks the layering of the whole tree, by its #include lines and by its
CMake link lines.

Every folder of the tree has a place in LAYERS (bottom first; a sub-folder
belongs to the longest layer name that holds it). Folders that share a place
are peers: neither may use the other.

Includes: a source may include its own folder and the folders of lower
places only.

Link lines (target_link_libraries in every CMakeLists.txt): a target may link
the libraries of its own folder and of lower places only. For the engine's
own libraries (engine_<folder>, platform_seam) moreover:
  - a library links only layers that its folder's sources include (no link
    without a use), and
  - every layer its sources include is reached through its links (no use
    without a link).

Prints the include graph of the engine and every fault as file:line, and
exits 1 when there is a fault."""
import os
import re
import sys

# Bottom first. Each entry is one place; folders of one place are peers.
LAYERS = [
    ["seam"],                      # the platform seam: headers only
    ["core"],                      # heap, arrays, math, fatal errors, clock, context
    ["gl"],                        # the GL entry table
    ["audio"],
    ["shaders"],
    ["timeline"],
    ["mesh"],
    ["render"],
    ["text"],
    ["scenes"],
    ["app"],                       # start-up, load steps, loading screen
    ["platform", "platform/linux", "platform/win32"],  # the seam's implementations
    ["devkit"],                    # shared by the tests, tools, studio, benchmarks
    ["tools"],
    ["studio"],                    # the developer program
    ["bench"],                     # benchmarks measure any layer, the studio's editing among them
    ["tests"],
]
# The engine proper: the places up to app, one library engine_<folder> each
# (the seam's library is platform_seam).
ENGINE = [group[0] for group in LAYERS[: LAYERS.index(["app"]) + 1]]
# Targets made outside their folder's CMakeLists.txt (in the top-level one).
TARGET_FOLDERS = {"platform_seam": "seam", "engine": "platform"}
# Not part of the layering: the build's own files, the data, and the small
# trees of tests/layers that the check is tried on.
SKIP_DIRS = {".git", "data", "scripts", "cmake"}
FIXTURES = "tests/layers/"
SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LINK = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)
DEFINE = re.compile(
    r"\b(add_library|add_executable|add_host_tool|add_engine_test|add_gl_test|add_benchmark|add_fuzz_target)"
    r"\s*\(\s*([A-Za-z0-9_.+-]+)")
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES"}

PLACE = {folder: rank for rank, group in enumerate(LAYERS) for folder in group}


def folder_of(path):
    """The layer that a root-relative path belongs to (longest match), or None."""
    best = None
    for folder in PLACE:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def allowed(source, target):
    return target == source or PLACE[target] < PLACE[source]


def tree_files(root):
    """Root-relative paths of every file of the tree that the check reads."""
    def keep(rel_dir, name):
        if rel_dir == "" and (name in SKIP_DIRS or name.startswith("build")):
            return False
        path = rel_dir + name + "/"
        return path == FIXTURES or not path.startswith(FIXTURES)

    for directory, subdirs, files in os.walk(root):
        rel_dir = os.path.relpath(directory, root).replace(os.sep, "/")
        rel_dir = "" if rel_dir == "." else rel_dir + "/"
        subdirs[:] = sorted(d for d in subdirs if keep(rel_dir, d))
        for name in sorted(files):
            yield rel_dir + name


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        return f.read()


def include_graph(root, files):
    """{(from, to): [file:line, ...]} over every source of the tree."""
    edges = {}
    for rel in files:
        if not rel.endswith(SOURCE_SUFFIXES):
            continue
        source = folder_of(rel)
        if source is None:
            continue
        text = read(root, rel)
        for match in INCLUDE.finditer(text):
            target = folder_of(match.group(1))
            if target is None:
                continue  # generated headers and system headers
            edges.setdefault((source, target), []).append(f"{rel}:{line_of(text, match.start())}")
    return edges


def link_graph(root, files):
    """The folder of every target the tree defines, and its link lines:
    ({target: folder}, [(target, library, file:line)])."""
    folders, links = dict(TARGET_FOLDERS), []
    for rel in files:
        if os.path.basename(rel) != "CMakeLists.txt":
            continue
        folder = folder_of(rel)
        text = read(root, rel)
        for match in DEFINE.finditer(text):
            name = match.group(2)
            if folder is not None and "$" not in name:
                folders.setdefault(name, folder)
        for match in LINK.finditer(text):
            words = re.sub(r"#[^\n]*", "", match.group(1)).split()
            if not words or "$" in words[0]:
                continue  # a function's own target (${name})
            for word in words[1:]:
                if word not in KEYWORDS and "$" not in word and "::" not in word:
                    links.append((words[0], word, f"{rel}:{line_of(text, match.start())}"))
    return folders, links


def engine_library(folder):
    return "platform_seam" if folder == "seam" else "engine_" + folder


def check(root):
    files = list(tree_files(root))
    faults = []
    edges = include_graph(root, files)
    for (source, target), places in sorted(edges.items()):
        if not allowed(source, target):
            faults.extend(f"{where}: {source} includes {target}" for where in places)

    folders, links = link_graph(root, files)
    direct = {}
    for target, library, where in links:
        if target not in folders or library not in folders:
            continue  # system libraries and imported targets
        source, used = folders[target], folders[library]
        if not allowed(source, used):
            faults.append(f"{where}: {target} ({source}) links {library} ({used})")
        direct.setdefault(target, []).append((library, where))

    # The engine's libraries: links and includes agree.
    for folder in ENGINE:
        library = engine_library(folder)
        if library not in folders:
            continue
        for linked, where in direct.get(library, []):
            used = folders[linked]
            if used in ENGINE and used != folder and (folder, used) not in edges:
                faults.append(f"{where}: {library} links {linked}, but no source of {folder}/ includes {used}/")
        reached, todo = set(), [library]
        while todo:
            for linked, _ in direct.get(todo.pop(), []):
                if linked not in reached:
                    reached.add(linked)
                    todo.append(linked)
        for (source, target), places in sorted(edges.items()):
            if source == folder and target in ENGINE and target != folder and engine_library(target) not in reached:
                faults.append(f"{places[0]}: {folder} includes {target}, but {library} does not link "
                              f"{engine_library(target)}")
    return files, edges, faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    files, edges, faults = check(root)
    if not any(rel.endswith(SOURCE_SUFFIXES) and folder_of(rel) in ENGINE for rel in files):
        # A wrong root would otherwise pass without a file checked.
        print(f"check_layers: no engine sources under {root}", file=sys.stderr)
        return 1
    print("Folder include graph (bottom first; count of include lines):")
    for group in LAYERS:
        for folder in group:
            targets = sorted((t for (s, t) in edges if s == folder and t != folder), key=PLACE.get)
            listed = ", ".join(f"{t} ({len(edges[(folder, t)])})" for t in targets) or "-"
            print(f"  {folder:15} -> {listed}")
    if faults:
        print(f"{len(faults)} layering fault(s):")
        for line in faults:
            print("  " + line)
        return 1
    print("No upward include or link, and the engine's links match its includes.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
