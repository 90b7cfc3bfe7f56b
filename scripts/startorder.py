#!/usr/bin/env python3
"""Writes cmake/startorder.ld: the functions and variables that a program's
start and exit touch in the core's libraries, placed together at the head of
their sections.

Every page of a library's code that a start reaches costs a page fault (and
the kernel maps its neighbours, which the exit then unmaps); the constructors
of the globals of a few hundred files and their destructors, left where their
files put them, reach nearly every 64 KB of the core's code and a page of its
zeroed data for each file. Gathered, they fill a few. The libraries are
compiled with a section of their own for each function and variable, and the
linker script written here names the sections of those the traced runs
touched, in the order they were first touched; a name that has since gone
matches nothing and costs only the gathering of that one.

scripts/startorder.py BUILD [-- PROGRAM ARGS...]...
  BUILD: a release build folder; each PROGRAM (relative to BUILD) is run
  under valgrind's lackey and its touches of the libraries recorded. Default:
  bin/bench_projectfile --start x. The list in the tree also holds a load of
  a project of 10,000 prims, so that a first load finds its code together
  too (KEEP_PROJECTS=1 bin/bench_projectfile DIR --processes leaves one in
  DIR, load1000.kmd): -- bin/bench_projectfile --start x
  -- bin/bench_projectfile --load DIR/load1000.kmd. Rerun it after large
  changes to the start.
scripts/startorder.py --check LIBRARY...
  Fails when fewer than three in four of the functions the script names that
  are in the libraries were gathered (the script or the compile options
  lost; a few may be folded into a function of another name, whose section
  that is), or when fewer than half of those it names are left in them (the
  list gone stale).
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

LIBRARIES = ("libtekcore.so", "libtekplatform.so")
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "startorder.ld")


def symbols(path):
    """(start, end, name, kind) of the defined functions and variables, by start."""
    listing = subprocess.run(["nm", "-S", "--defined-only", path], check=True, capture_output=True,
                             text=True).stdout
    out = []
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) != 4:
            continue
        start, size, kind, name = int(parts[0], 16), int(parts[1], 16), parts[2].lower(), parts[3]
        if size == 0:
            continue
        if kind in "tw" or kind in "bdv" or kind == "u":
            out.append((start, start + size, name, "text" if kind in "tw" else "data"))
    out.sort()
    return out


def trace(build, command):
    """The library offsets a run touches, in the order of the first touch."""
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "lackey")
        env = dict(os.environ, LD_DEBUG="files", TEKUMA_PRESENTER="headless")
        run = subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + log] +
                             [os.path.join(build, command[0])] + command[1:], env=env, capture_output=True,
                             text=True)
        if run.returncode != 0:
            sys.exit("startorder: %s failed under valgrind: %s" % (" ".join(command), run.stderr[-2000:]))
        bases = {}
        for m in re.finditer(r"file=(\S+) \[0\];  generating link map\n\s*\d+:\s*dynamic: \S+\s+base: "
                             r"(0x[0-9a-f]+)\s+size: (0x[0-9a-f]+)", run.stderr):
            name = os.path.basename(m.group(1))
            if name in LIBRARIES:
                bases[name] = (int(m.group(2), 16), int(m.group(3), 16))
        if len(bases) != len(LIBRARIES):
            sys.exit("startorder: %s did not load %s" % (command[0], ", ".join(LIBRARIES)))
        spans = {name: (base, base + size) for name, (base, size) in bases.items()}
        seen = {name: {} for name in bases}
        with open(log) as f:
            for line in f:
                if len(line) < 4 or line[0] == "=":
                    continue
                address = int(line[3:].split(",", 1)[0], 16)
                for name, (lo, hi) in spans.items():
                    if lo <= address < hi:
                        page = seen[name]
                        off = address - lo
                        if off not in page:
                            page[off] = len(page)
                        break
        return seen


def listed():
    with open(OUT) as f:
        return re.findall(r"\*\(\.text\.(\S+)\)", f.read())


def check(libraries):
    names = set(listed())
    found, gathered, problems = set(), set(), []
    for lib in libraries:
        ranges = re.findall(r"\s\.text\.atstart\s+PROGBITS\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)",
                            subprocess.run(["readelf", "-SW", lib], check=True, capture_output=True,
                                           text=True).stdout)
        lo = int(ranges[0][0], 16) if ranges else 0
        hi = lo + int(ranges[0][1], 16) if ranges else 0
        for start, _, name, kind in symbols(lib):
            base = name[:-len(".localalias")] if name.endswith(".localalias") else name
            if kind != "text" or base not in names:
                continue
            found.add(base)
            if lo <= start < hi:
                gathered.add(base)
    if 4 * len(gathered) < 3 * len(found):
        problems.append("only %d of the %d functions named and present are gathered: %s" %
                        (len(gathered), len(found), ", ".join(sorted(found - gathered)[:10])))
    if 2 * len(found) < len(names):
        problems.append("only %d of the %d functions named are left: rerun scripts/startorder.py" %
                        (len(found), len(names)))
    for p in problems:
        print("startorder: " + p)
    if not problems:
        print("startorder: %d of the %d functions named gathered (%d present)" %
              (len(gathered), len(names), len(found)))
    return 1 if problems else 0


def main(argv):
    if len(argv) > 2 and argv[1] == "--check":
        return check(argv[2:])
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    build = argv[1]
    commands, current = [], None
    for arg in argv[2:]:
        if arg == "--":
            current = []
            commands.append(current)
        elif current is not None:
            current.append(arg)
    if not commands:
        commands = [["bin/bench_projectfile", "--start", "x"]]
    order = {"text": [], "data": []}
    sizes = {}
    taken = set()

    def add(name, kind, size):
        # Vtables and type descriptions are read-only once relocated (the
        # loader's writes are what the trace saw); cold parts stay apart.
        if name.startswith(("_ZTV", "_ZTI", "_ZTS", "_ZTT", "_ZTC")) or name.endswith(".cold"):
            return
        # The files' constructors come first in any case (the compiler's
        # start-up sections head the gathered code).
        if name.startswith(("_GLOBAL__sub_I_", "_Z41__static_initialization_and_destruction_0")):
            return
        # A function's local alias lives in the function's section; clones
        # ("f.isra.0") sit in sections named after them, and names of the
        # same spelling in several files are gathered together.
        if name.endswith(".localalias"):
            name = name[:-len(".localalias")]
        if (kind, name) not in taken:
            taken.add((kind, name))
            order[kind].append(name)
            sizes[name] = max(size, sizes.get(name, 0))

    for command in commands:
        touched = trace(build, command)
        for lib in LIBRARIES:
            table = symbols(os.path.join(build, "lib", lib))
            starts = [s[0] for s in table]
            for off, _ in sorted(touched[lib].items(), key=lambda kv: kv[1]):
                i = bisect.bisect_right(starts, off) - 1
                if i < 0 or off >= table[i][1]:
                    continue
                # Every name at the address: the compiler folds identical
                # functions into one, whose section bears one of them.
                j = i
                while j > 0 and table[j - 1][0] == table[i][0]:
                    j -= 1
                for start, end, name, kind in table[j:i + 1]:
                    add(name, kind, end - start)
    # Large buffers after the small variables, so that a buffer of which the
    # start touches the first bytes does not spread the others over pages.
    order["data"].sort(key=lambda n: sizes[n] >= 4096)
    lines = ["/* The functions and variables that a start and exit of the core touch,",
             "   gathered at the head of their sections (written by scripts/startorder.py",
             "   from the runs below; see there).",
             ""] + ["   " + " ".join(c) for c in commands] + ["*/"]

    def block(section, kind, prefixes, where, extra="", head=()):
        names = ["    *(%s)" % " ".join(p + n for p in prefixes) for n in order[kind]]
        lines.append("SECTIONS {")
        lines.append("  %s%s : {" % (section, extra))
        lines.extend("    *(%s)" % h for h in head)
        lines.extend(names)
        lines.append("  }")
        lines.append("} INSERT BEFORE %s;" % where)

    block(".text.atstart", "text", (".text.",), ".text", head=(".text.startup .text.startup.*", ".text.exit .text.exit.*"))
    block(".data.atstart", "data", (".data.",), ".data")
    # A variable's section is named by whether it starts zeroed, which its
    # symbol does not tell: both names are given.
    block(".bss.atstart", "data", (".bss.",), ".bss", " (NOLOAD)")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("startorder: %d functions, %d variables" % (len(order["text"]), len(order["data"])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
