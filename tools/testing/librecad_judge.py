#!/usr/bin/python3
"""Opens a drawing in LibreCAD on a virtual display of its own and says
whether LibreCAD took it and drew something.

    librecad_judge.py FILE [--no-ink] [--shot PNG] [--timeout S]

Prints one JSON line: {"file", "opened", "ink", "errors", "dialogs"} and
exits 0 when LibreCAD opened the file without an error (and, unless
--no-ink, painted at least a few pixels of it), 1 when it did not, 2 when
LibreCAD or the X tools are missing.

LibreCAD is started with a settings folder of its own (no first-run
questions, no splash), so the user's settings are never read or changed.
Its notice that DWG support is incomplete is dismissed; any other dialog,
or its "Cannot open" message on standard error, is a failure.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

TOOLS = ("librecad", "Xvfb", "xdotool", "import", "openbox")

SETTINGS = """[Startup]
FirstLoad=0
ShowSplash=0
[Appearance]
Language=en
LanguageCmd=en
[Defaults]
Unit=Millimeter
UseQtFileOpenDialog=1
[WindowOptions]
SubWindowMode=0
"""

# The dialog LibreCAD shows before every DWG it opens; harmless.
NOTICE_TITLES = ("Information",)


def run(cmd, env, **kw):
    return subprocess.run(cmd, env=env, capture_output=True, text=True, **kw)


def windows(env):
    r = run(["xdotool", "search", "--onlyvisible", "--name", "."], env)
    found = []
    for w in r.stdout.split():
        n = run(["xdotool", "getwindowname", w], env).stdout.strip()
        if n:
            found.append((w, n))
    return found


def start_display(tmp):
    """Starts Xvfb on a free display it picks itself; returns (proc, name)."""
    rfd, wfd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x1024x24",
         "-nolisten", "tcp"], pass_fds=(wfd,),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    with os.fdopen(rfd) as f:
        num = f.readline().strip()
    if not num:
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + num


def ink_pixels(png):
    """Pixels of the drawing area that are neither its black background nor
    its grey grid dots: what LibreCAD drew of the file."""
    from PIL import Image
    img = Image.open(png).convert("RGB")
    w, h = img.size
    px = img.load()
    # The drawing area is the widest run of black rows and columns.
    black_rows = [y for y in range(h)
                  if sum(1 for x in range(0, w, 4) if px[x, y] == (0, 0, 0))
                  > w // 16]
    if not black_rows:
        return 0
    y0, y1 = black_rows[0], black_rows[-1]
    cols = [x for x in range(w)
            if sum(1 for y in range(y0, y1, 4) if px[x, y] == (0, 0, 0))
            > (y1 - y0) // 16]
    if not cols:
        return 0
    x0, x1 = cols[0], cols[-1]
    ink = 0
    red = set()
    for y in range(y0 + 2, y1 - 1):
        for x in range(x0 + 2, x1 - 1):
            r, g, b = px[x, y]
            if max(r, g, b) < 40:
                continue
            if r > 150 and g < 60 and b < 60:
                red.add((x, y))
            elif not (abs(r - g) < 12 and abs(g - b) < 12 and max(r, g, b) < 170):
                ink += 1
    # Red is colour 1 of a drawing and the colour of LibreCAD's marks (the
    # cross at the origin, the cursor): a small thin cross of red pixels
    # alone is a mark, any other red is drawn.
    while red:
        todo = [red.pop()]
        part = []
        while todo:
            x, y = todo.pop()
            part.append((x, y))
            for n in ((x + i, y + j) for i in (-1, 0, 1) for j in (-1, 0, 1)):
                if n in red:
                    red.remove(n)
                    todo.append(n)
        w = max(x for x, _ in part) - min(x for x, _ in part) + 1
        h = max(y for _, y in part) - min(y for _, y in part) + 1
        if not (w <= 48 and h <= 48 and len(part) <= 2 * (w + h) + 8):
            ink += len(part)
    return ink


def judge(path, want_ink, shot, timeout):
    path = os.path.abspath(path)
    result = {"file": path, "opened": False, "ink": 0, "errors": [],
              "dialogs": []}
    tmp = tempfile.mkdtemp(prefix="tekuma-librecad-")
    xvfb = wm = cad = None
    try:
        home = os.path.join(tmp, "home")
        os.makedirs(os.path.join(home, ".config", "LibreCAD"))
        with open(os.path.join(home, ".config", "LibreCAD", "LibreCAD.conf"),
                  "w") as f:
            f.write(SETTINGS)
        xvfb, display = start_display(tmp)
        env = dict(os.environ, HOME=home, DISPLAY=display,
                   XDG_RUNTIME_DIR=tmp, XDG_CONFIG_HOME=os.path.join(
                       home, ".config"), QT_QPA_PLATFORM="xcb")
        wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        log = open(os.path.join(tmp, "librecad.log"), "w+")
        cad = subprocess.Popen(["librecad", path], env=env, stdout=log,
                               stderr=subprocess.STDOUT)
        base = os.path.basename(path)
        deadline = time.time() + timeout
        doc = None
        while time.time() < deadline and cad.poll() is None:
            time.sleep(0.5)
            for w, name in windows(env):
                if name in NOTICE_TITLES:
                    run(["xdotool", "windowactivate", "--sync", w], env)
                    run(["xdotool", "key", "Return"], env)
                elif base in name and name.startswith("LibreCAD"):
                    doc = w
                elif (name not in ("LibreCAD",) and
                      not name.startswith("LibreCAD") and
                      not name.startswith("Qt ") and name != "openbox" and
                      name not in result["dialogs"]):
                    result["dialogs"].append(name)
            log.flush()
            log.seek(0)
            text = log.read()
            if "Cannot open" in text:
                break
            if doc:
                break
        if doc:
            # LibreCAD keeps its last view; "za" on its command line zooms
            # to the drawing's extents, wherever they lie.
            time.sleep(1.0)
            geo = run(["xdotool", "getwindowgeometry", "--shell", doc],
                      env).stdout
            g = dict(l.split("=", 1) for l in geo.split() if "=" in l)
            run(["xdotool", "windowactivate", "--sync", doc], env)
            run(["xdotool", "mousemove", "--window", doc,
                 str(int(g.get("WIDTH", "800")) // 3),
                 str(int(g.get("HEIGHT", "600")) // 2)], env)
            run(["xdotool", "type", "--delay", "50", "za"], env)
            run(["xdotool", "key", "Return"], env)
            time.sleep(2.0)
            png = shot or os.path.join(tmp, "shot.png")
            # The window alone: the screen around it is black like the drawing.
            run(["import", "-window", doc, png], env)
            result["ink"] = ink_pixels(png)
            result["opened"] = True
        log.flush()
        log.seek(0)
        result["errors"] = [l.strip() for l in log.read().splitlines()
                            if "Cannot open" in l or "error reading" in l]
        if result["errors"]:
            result["opened"] = False
    finally:
        for p in (cad, wm, xvfb):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        shutil.rmtree(tmp, ignore_errors=True)
    ok = result["opened"] and not result["dialogs"] and (
        not want_ink or result["ink"] >= 20)
    return ok, result


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--no-ink", action="store_true")
    ap.add_argument("--shot")
    ap.add_argument("--timeout", type=float, default=40)
    a = ap.parse_args()
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        print(json.dumps({"file": a.file, "missing": missing}))
        return 2
    ok, result = judge(a.file, not a.no_ink, a.shot, a.timeout)
    print(json.dumps(result, ensure_ascii=False))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
