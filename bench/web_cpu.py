#!/usr/bin/env python3
"""The web page's cost: CPU of headless Chromium's processes while the saver
runs on a canvas of SIZE (device pixel ratio 1), and then, in the same
browser and for the same seconds, while a bare page puts a 64x64 picture on
its canvas every other animation frame (30 a second, the saver's pace): the
floor any page that animates at that pace costs. Prints both and the ratio,
and the page's wakes a second.

    python3 bench/web_cpu.py CHROMIUM WEB_DIR [SECONDS=60] [SEED=7] [SIZE=1920x1080]
"""
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser  # noqa: E402
from web_test import serve  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")


def processes(root):
    """Every descendant of `root`: pid -> its --type (browser for the root)."""
    children = {}
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open(f"/proc/{pid}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(pid))
            except OSError:
                pass
    found, todo = {root: "browser"}, [root]
    while todo:
        for child in children.get(todo.pop(), []):
            try:
                with open(f"/proc/{child}/cmdline", "rb") as f:
                    args = f.read().split(b"\0")
            except OSError:
                continue
            found_type = re.search(rb"--type=([a-z-]+)", b" ".join(args))
            kind = found_type.group(1).decode() if found_type else "other"
            found[child] = kind
            todo.append(child)
    return found


def cpu(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except OSError:
        return 0.0


FLOOR_PAGE = """<!doctype html><html><body style="margin:0;background:#000">
<canvas id="canvas" width="64" height="64"></canvas><script>
const c = document.getElementById('canvas').getContext('2d');
const picture = c.createImageData(64, 64);
let n = 0;
function frame() {
  if (++n % 2 === 0) {
    for (let i = 0; i < picture.data.length; i += 4) { picture.data[i] = n & 255; picture.data[i + 3] = 255; }
    c.putImageData(picture, 0, 0);
  }
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>"""


def measure(browser, seconds):
    """The CPU share of the browser's processes over `seconds`, by kind."""
    kinds = processes(browser.process.pid)
    before = {pid: cpu(pid) for pid in kinds}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    by_kind = {}
    for pid, kind in kinds.items():
        by_kind[kind] = by_kind.get(kind, 0.0) + (cpu(pid) - before[pid]) / elapsed * 100
    return by_kind, elapsed


def main():
    chromium, web_dir = sys.argv[1:3]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    seed = sys.argv[4] if len(sys.argv) > 4 else "7"
    size = sys.argv[5] if len(sys.argv) > 5 else "1920x1080"
    width, height = (int(v) for v in size.split("x"))
    pages = tempfile.mkdtemp()
    for name in ("tamaro.html", "tamaro.js", "tamaro.wasm"):
        shutil.copy(os.path.join(web_dir, name), pages)
    with open(os.path.join(pages, "floor.html"), "w") as f:
        f.write(FLOOR_PAGE)
    server = serve(pages)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    browser = Browser(chromium, width, height)
    try:
        browser.navigate(f"{base}/tamaro.html?seed={seed}&size={size}")
        browser.wait_for("window.tamaroFrames > 600", 60)  # past the first block's start
        frames0, wakes0 = browser.evaluate("window.tamaroFrames"), browser.evaluate("window.tamaroWakes")
        by_kind, elapsed = measure(browser, seconds)
        frames = browser.evaluate("window.tamaroFrames") - frames0
        wakes = browser.evaluate("window.tamaroWakes") - wakes0
        shown = browser.evaluate("document.getElementById('canvas').width + 'x' + document.getElementById('canvas').height")
        blocks = [e for e in browser.evaluate("window.tamaroEvents") if e.startswith("block")]
        print(f"canvas {shown}, {elapsed:.0f} s, {frames} frames ({frames / elapsed:.1f} a second), "
              f"{wakes / elapsed:.1f} wakes a second, {', '.join(blocks)}")
        for kind, share in sorted(by_kind.items(), key=lambda kv: -kv[1]):
            print(f"  {kind:12s} {share:6.2f}% of a core")
        ours = sum(by_kind.values())
        print(f"  {'together':12s} {ours:6.2f}% of a core")

        browser.navigate(f"{base}/floor.html")
        time.sleep(2)
        floor_kinds, elapsed = measure(browser, seconds)
        floor = sum(floor_kinds.values())
        print(f"bare canvas, 64x64 every other animation frame, {elapsed:.0f} s: {floor:6.2f}% of a core")
        print(f"the saver's page against the floor: {ours / floor:.2f} times")
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(pages, ignore_errors=True)


if __name__ == "__main__":
    main()
