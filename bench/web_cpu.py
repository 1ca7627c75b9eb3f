#!/usr/bin/env python3
"""The web page's cost: CPU of headless Chromium's processes while the saver
runs on a canvas of SIZE (device pixel ratio 1), and then, in the same
browser and for the same seconds, while a bare page puts a 64x64 picture on
its canvas every other animation frame (30 a second, the saver's pace): the
floor any page that animates at that pace costs. The two take turns, ROUNDS
times, in one browser; round k starts the saver with pattern k first (1 to
9, then again) (the browser's own share moves from minute to minute, so a
ratio is only taken between neighbours); prints each round's shares by
process kind, the page's frames and wakes a second, and the median ratio.

    python3 bench/web_cpu.py CHROMIUM WEB_DIR [SECONDS=10] [SEED=7] [SIZE=1920x1080] [ROUNDS=9]
"""
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser  # noqa: E402
from page_server import serve  # noqa: E402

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


def share_line(name, by_kind):
    parts = ", ".join(f"{kind} {share:.1f}%" for kind, share in sorted(by_kind.items(), key=lambda kv: -kv[1])
                      if share >= 0.05)
    return f"  {name:6s} {sum(by_kind.values()):6.2f}% of a core ({parts})"


def main():
    chromium, web_dir = sys.argv[1:3]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10
    seed = sys.argv[4] if len(sys.argv) > 4 else "7"
    size = sys.argv[5] if len(sys.argv) > 5 else "1920x1080"
    rounds = int(sys.argv[6]) if len(sys.argv) > 6 else 9
    width, height = (int(v) for v in size.split("x"))
    pages = tempfile.mkdtemp()
    for name in ("tamaro.html", "tamaro.js", "tamaro.wasm"):
        shutil.copy(os.path.join(web_dir, name), pages)
    with open(os.path.join(pages, "floor.html"), "w") as f:
        f.write(FLOOR_PAGE)
    server = serve(pages)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    browser = Browser(chromium, width, height)
    ratios, ours_all, floor_all = [], [], []
    try:
        for round_ in range(1, rounds + 1):
            # Each round the saver starts afresh with the next pattern first,
            # as its test button starts it: nine rounds take each in turn.
            first = (round_ - 1) % 9 + 1
            browser.navigate(f"{base}/tamaro.html?seed={seed}&first={first}&size={size}")
            browser.wait_for("window.tamaroFrames > 60", 60)
            frames0, wakes0 = browser.evaluate("window.tamaroFrames"), browser.evaluate("window.tamaroWakes")
            ours_kinds, elapsed = measure(browser, seconds)
            frames = browser.evaluate("window.tamaroFrames") - frames0
            wakes = browser.evaluate("window.tamaroWakes") - wakes0
            blocks = [e for e in browser.evaluate("window.tamaroEvents") if e.startswith("block")]

            browser.navigate(f"{base}/floor.html")
            time.sleep(2)
            floor_kinds, _ = measure(browser, seconds)
            ours, floor = sum(ours_kinds.values()), sum(floor_kinds.values())
            ratios.append(ours / floor)
            ours_all.append(ours)
            floor_all.append(floor)
            print(f"round {round_}: {elapsed:.0f} s each, {frames / elapsed:.1f} frames and {wakes / elapsed:.1f} wakes "
                  f"a second, {', '.join(blocks)}; page/floor {ours / floor:.2f}")
            print(share_line("page", ours_kinds))
            print(share_line("floor", floor_kinds))
        print(f"the saver's page against the floor, {rounds} rounds of {seconds:.0f} s at {size}: "
              f"median {statistics.median(ratios):.2f} times (rounds {min(ratios):.2f} to {max(ratios):.2f}; "
              f"all the page's CPU over all the floor's {sum(ours_all) / sum(floor_all):.2f}); "
              f"page {statistics.median(ours_all):.1f}%, floor {statistics.median(floor_all):.1f}% of a core (medians)")
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(pages, ignore_errors=True)


if __name__ == "__main__":
    main()
