#!/usr/bin/env python3
"""Checks that scripts/bootstrap.sh installs everything a build found.

A fresh machine has only what bootstrap.sh installs, with the packages those
depend on (apt runs with --no-install-recommends, so recommended packages are
missing there even when they happen to be installed here). This script lists
the files a configured and built tree found on this machine:

  - every header the compiler read (ninja's dependency log),
  - every library linked by absolute path (build.ninja),
  - every file CMake's cache names (compilers, tools, libraries),
  - every CMake package configuration found and the files it requires to
    exist (its imported targets' check lists, e.g. FLTK's /usr/bin/fluid),
  - the programs the tests and scripts start,

maps each file to the Debian package that owns it (dpkg -S), and fails when
a package is neither named in bootstrap.sh nor pulled in by one that is
(Depends and Pre-Depends, first alternative, as apt resolves them).

Usage: check_bootstrap.py BUILD_DIR
"""

import os
import re
import shutil
import subprocess
import sys
from collections import defaultdict

OPTIONAL = "optional: "
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Programs the tests and the scripts start by name; keep in step with them.
PROGRAMS = [
    "cupsd", "lpadmin",          # tests/support/cups_daemon.cpp
    "Xvfb", "xauth",             # host/standalone/control_window_test.cpp
    "clang-format",              # scripts/check_format.sh
    "python3", "dpkg-query",     # this script
    "sqlite3", "curl", "wrk",    # bench/*.sh
    "cmake", "ninja", "ccache", "pkg-config",
]


def bootstrap_packages():
    text = open(os.path.join(ROOT, "scripts", "bootstrap.sh"), encoding="utf-8").read()
    match = re.search(r"^PACKAGES=\((.*?)^\)", text, re.S | re.M)
    if not match:
        sys.exit("check_bootstrap: no PACKAGES=( ... ) list in scripts/bootstrap.sh")
    return set(match.group(1).split())


def installed_packages():
    """Installed packages with their Depends/Pre-Depends and what they provide."""
    out = subprocess.run(
        ["dpkg-query", "-W", "-f",
         "${Package}\t${db:Status-Abbrev}\t${Pre-Depends}, ${Depends}\t${Provides}\n"],
        check=True, capture_output=True, text=True).stdout
    depends, providers = {}, defaultdict(set)
    for line in out.splitlines():
        name, status, deps, provides = (line.split("\t") + ["", "", ""])[:4]
        if not status.startswith("ii"):
            continue
        depends[name] = deps
        for item in provides.split(","):
            item = item.strip().split(" ")[0].split(":")[0]
            if item:
                providers[item].add(name)
    return depends, providers


def closure(named, depends, providers):
    """Packages a fresh machine gets from the named ones: name -> reached via."""
    reached = {p: None for p in named}
    todo = [p for p in named if p in depends]
    while todo:
        package = todo.pop()
        for group in depends.get(package, "").split(","):
            group = group.strip()
            if not group:
                continue
            # apt installs the first alternative that can be had.
            first = group.split("|")[0].strip().split(" ")[0].split(":")[0]
            candidates = [first] if first in depends else sorted(providers.get(first, ()))
            for candidate in candidates[:1]:
                if candidate not in reached:
                    reached[candidate] = package
                    todo.append(candidate)
    return reached


def cache_entries(build):
    entries = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            m = re.match(r"^([A-Za-z0-9_.+-]+):([A-Z]+)=(.*)$", line.rstrip("\n"))
            if m:
                entries[m.group(1)] = (m.group(2), m.group(3))
    return entries


def found_files(build):
    files = defaultdict(set)  # path -> what found it
    source, binary = os.path.realpath(ROOT), os.path.realpath(build)

    def outside(path):
        real = os.path.realpath(path)
        return not (real.startswith(source + os.sep) or real.startswith(binary + os.sep))

    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                          capture_output=True, text=True).stdout
    for line in deps.splitlines():
        path = line.strip()
        if path.startswith("/") and outside(path):
            files[os.path.normpath(path)].add("header")

    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as ninja:
        for line in ninja:
            if line.lstrip().startswith("LINK_LIBRARIES ="):
                for token in line.split("=", 1)[1].split():
                    if token.startswith("/") and outside(token) and os.path.isfile(token):
                        files[os.path.normpath(token)].add("library")

    linked = {p for p, how in files.items() if "library" in how}
    for name, (kind, value) in cache_entries(build).items():
        if kind == "FILEPATH" and value.startswith("/") and os.path.isfile(value):
            # A library that a Find module looked for but nothing links is an
            # optional find: a machine without it configures all the same.
            is_library = re.search(r"\.(so|a)(\.[0-9.]+)?$", value)
            files[value].add(name if not is_library or value in linked else OPTIONAL + name)
        if kind == "PATH" and name.endswith("_DIR") and os.path.isdir(value) and outside(value):
            for config in os.listdir(value):
                path = os.path.join(value, config)
                if re.search(r"(Config|-config)\.cmake$", config):
                    files[path].add(name)
                if config.endswith(".cmake"):
                    for required in imported_files(path):
                        files[required].add(name + " (imported target)")

    for program in PROGRAMS:
        path = shutil.which(program, path="/usr/sbin:/usr/bin:/sbin:/bin")
        files[path or "(not found) " + program].add("program")
    return files


def imported_files(cmake_file):
    """Files a package's targets file requires to exist, with its prefix put in."""
    prefix, multiarch = "/usr", arch_triplet()
    text = open(cmake_file, encoding="utf-8", errors="replace").read()
    for m in re.finditer(r"_cmake_import_check_files_for_\S+\s+(.*?)\)", text):
        for item in re.findall(r'"([^"]+)"', m.group(1)):
            if "${_cmake" in item:
                continue  # the loop that checks the lists, not a list
            yield item.replace("${_IMPORT_PREFIX}", prefix).replace(
                "${DEB_HOST_MULTIARCH}", multiarch).replace("${CMAKE_LIBRARY_ARCHITECTURE}",
                                                            multiarch)


_triplet = None


def arch_triplet():
    global _triplet
    if _triplet is None:
        _triplet = subprocess.run(["gcc", "-print-multiarch"], capture_output=True,
                                  text=True).stdout.strip() or "x86_64-linux-gnu"
    return _triplet


def variants(path):
    """The path, its merged-/usr twin, and where its links lead."""
    seen = []
    for p in (path, os.path.realpath(path)):
        for q in (p, p[4:] if p.startswith("/usr/") else "/usr" + p):
            if q not in seen:
                seen.append(q)
    return seen


def owners(paths):
    """path -> owning packages, asking dpkg once for all paths."""
    asked = sorted({v for p in paths for v in variants(p)})
    result = defaultdict(set)
    for start in range(0, len(asked), 500):
        out = subprocess.run(["dpkg", "-S"] + asked[start:start + 500],
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.startswith("diversion "):
                continue
            packages, _, path = line.partition(": ")
            for package in packages.split(","):
                result[path.strip()].add(package.strip().split(":")[0])
    answer = {}
    for p in paths:
        for v in variants(p):
            if result.get(v):
                answer[p] = result[v]
                break
    return answer


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    named = bootstrap_packages()
    depends, providers = installed_packages()
    reached = closure(named, depends, providers)
    files = found_files(build)
    owned = owners([p for p in files if p.startswith("/")])

    by_package = defaultdict(list)
    problems, optional = [], []
    for path, finders in sorted(files.items()):
        if all(f.startswith(OPTIONAL) for f in finders):
            packages = owned.get(path, {"(no package)"})
            if not any(p in reached for p in packages):
                optional.append(f"{path} ({' or '.join(sorted(packages))}, "
                                f"found as {', '.join(f[len(OPTIONAL):] for f in sorted(finders))})")
            continue
        finders = {f for f in finders if not f.startswith(OPTIONAL)}
        if path not in owned:
            if path.startswith("(not found)"):
                problems.append(f"{path[12:]}: program not installed")
            elif not os.path.exists(path):
                problems.append(f"{path} (needed by {', '.join(sorted(finders))}) does not exist")
            else:
                problems.append(f"{path} (found as {', '.join(sorted(finders))}) belongs to no "
                                "Debian package")
            continue
        packages = owned[path]
        by_package[" | ".join(sorted(packages))].append(path)
        if not any(p in reached for p in packages):
            problems.append(f"{path} (found as {', '.join(sorted(finders))}) comes from "
                            f"{' or '.join(sorted(packages))}, which bootstrap.sh does not install")

    print(f"Debian packages providing what the build in {build} found:")
    for package, paths in sorted(by_package.items()):
        names = package.split(" | ")
        via = [reached[n] for n in names if n in reached]
        how = ("named in bootstrap.sh" if any(n in named for n in names) else
               f"via {via[0]}" if via else "NOT INSTALLED BY BOOTSTRAP")
        print(f"  {package:32} {len(paths):5} files  {how}")
    if optional:
        print("\nFound here but used by nothing in the build (a fresh machine may lack them):")
        for line in optional:
            print("  " + line)
    if problems:
        print("\nMissing from a machine set up by scripts/bootstrap.sh alone:")
        for problem in sorted(set(problems)):
            print("  " + problem)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
