#!/usr/bin/env python3
"""The web page's cost: CPU of headless Chromium's processes while the saver
runs on a 1920x1080 canvas (device pixel ratio 1), over the same seconds.

    python3 bench/web_cpu.py CHROMIUM WEB_DIR [SECONDS=60] [SEED=7]
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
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


def main():
    chromium, web_dir = sys.argv[1:3]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    seed = sys.argv[4] if len(sys.argv) > 4 else "7"
    server = serve(web_dir)
    browser = Browser(chromium, 1920, 1080)
    try:
        browser.navigate(f"http://127.0.0.1:{server.server_address[1]}/tamaro.html?seed={seed}&size=1920x1080")
        browser.wait_for("window.tamaroFrames > 600", 60)  # past the first block's start
        kinds = processes(browser.process.pid)
        before = {pid: cpu(pid) for pid in kinds}
        frames0, start = browser.evaluate("window.tamaroFrames"), time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        frames = browser.evaluate("window.tamaroFrames") - frames0
        size = browser.evaluate("document.getElementById('canvas').width + 'x' + document.getElementById('canvas').height")
        blocks = [e for e in browser.evaluate("window.tamaroEvents") if e.startswith("block")]
        by_kind = {}
        for pid, kind in kinds.items():
            by_kind[kind] = by_kind.get(kind, 0.0) + (cpu(pid) - before[pid]) / elapsed * 100
        print(f"canvas {size}, {elapsed:.0f} s, {frames} frames ({frames / elapsed:.1f} a second), {', '.join(blocks)}")
        for kind, share in sorted(by_kind.items(), key=lambda kv: -kv[1]):
            print(f"  {kind:12s} {share:6.2f}% of a core")
        print(f"  {'together':12s} {sum(by_kind.values()):6.2f}% of a core")
    finally:
        browser.close()
        server.shutdown()


if __name__ == "__main__":
    main()
