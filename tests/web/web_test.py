#!/usr/bin/env python3
"""The web page in a real browser: the same pictures as tamaro-render, the
saver's pace, the hint and its keys, and the dialog page.

    web_test.py CHROMIUM WEB_DIR TAMARO_RENDER
"""
import base64
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402
from page_server import serve  # noqa: E402

chromium, web_dir, render = sys.argv[1:4]
failed = []
missing = []  # requests the server could not answer


def check(ok, what):
    if not ok:
        print("FAIL:", what)
        failed.append(what)
    return ok


def rendered_rgb(work, size, seed, first, frame):
    """Frame `frame` of tamaro-render as raw RGB bytes."""
    frames = os.path.join(work, f"r-{size}-{seed}-{first}")
    subprocess.run([render, "--size", size, "--seed", str(seed), "--first", str(first), "--blocks", "1",
                    "--frames", frames, "--every", str(frame)], check=True, capture_output=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    png = os.path.join(frames, f"frame-{frame:06d}.png")
    return subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout


CANVAS_RGB = """(() => {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgb = new Uint8Array(c.width * c.height * 3);
  for (let i = 0, j = 0; i < d.length; i += 4) { rgb[j++] = d[i]; rgb[j++] = d[i + 1]; rgb[j++] = d[i + 2]; }
  let text = '';
  for (let i = 0; i < rgb.length; i += 32768) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 32768));
  return c.width + 'x' + c.height + ' ' + btoa(text);
})()"""


def same_pictures(browser, base, work, size, seed, first, frame):
    browser.navigate(f"{base}/tamaro.html?seed={seed}&first={first}&size={size}&stop={frame}")
    title = browser.wait_for(f"document.title === 'stopped {frame}' && document.title", 60)
    if not check(title, f"{size} seed {seed}: the page did not stop at frame {frame} ({browser.console[-3:]})"):
        return
    shown, data = browser.evaluate(CANVAS_RGB).split(" ", 1)
    check(shown == size, f"the canvas is {shown}, not {size}")
    page = base64.b64decode(data)
    want = rendered_rgb(work, size, seed, first, frame)
    differ = sum(1 for a, b in zip(page[0::3], want[0::3]) if a != b) if len(page) == len(want) else -1
    check(page == want, f"{size} seed {seed} first {first}: frame {frame} differs from tamaro-render's "
                        f"({differ} red bytes of {len(want) // 3})")


def main():
    server = serve(web_dir, missing)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    work = tempfile.mkdtemp()
    browser = Browser(chromium, 800, 600)
    try:
        # The very pictures of the native saver, byte for byte, titles too.
        same_pictures(browser, base, work, "640x480", 7, 9, 600)
        same_pictures(browser, base, work, "53x40", 3, 4, 300)

        # The pace: 60 frames of work a second at most, whatever the display.
        browser.navigate(f"{base}/tamaro.html?seed=1&size=320x180")
        browser.wait_for("window.tamaroFrames > 0", 30)
        start_frames, start = browser.evaluate("window.tamaroFrames"), time.monotonic()
        time.sleep(3)
        frames, seconds = browser.evaluate("window.tamaroFrames") - start_frames, time.monotonic() - start
        check(frames <= 60 * seconds + 4, f"{frames} frames in {seconds:.2f} s: faster than 60 a second")
        check(frames >= 20 * seconds, f"only {frames} frames in {seconds:.2f} s")

        # The page wakes once a step of the saver's pace, 30 a second, on
        # every load: the display's frames fall at another phase against
        # the pace each time, and a frame that comes early is no wake.
        for load in range(4):
            browser.navigate(f"{base}/tamaro.html?seed=7&first=9&load={load}")
            browser.wait_for("window.tamaroWakes > 10", 30)
            start_wakes, start = browser.evaluate("window.tamaroWakes"), time.monotonic()
            time.sleep(2.5)
            wakes, seconds = browser.evaluate("window.tamaroWakes") - start_wakes, time.monotonic() - start
            check(abs(wakes / seconds - 30) <= 1,
                  f"load {load}: {wakes} wakes in {seconds:.2f} s ({wakes / seconds:.1f} a second, not 30)")
        browser.navigate(f"{base}/tamaro.html?seed=1&size=320x180")
        browser.wait_for("window.tamaroFrames > 0", 30)

        # A key brings the hint with its text; a character key closes it and
        # the run starts again; Escape in the hint shows the dialog page.
        hint_up = "getComputedStyle(document.getElementById('hint')).display === 'block'"
        browser.key("a", "a", "KeyA", 65)
        check(browser.wait_for(hint_up, 5), "a key brought no hint")
        check(browser.evaluate("document.getElementById('hint').getAttribute('aria-label')") == "[ESC]キーで終了",
              "the hint's text")
        # Its picture is the saver's: dark blue, its label in yellow.
        colours = browser.evaluate("""(() => { const c = document.getElementById('hint');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let blue = 0, yellow = 0;
            for (let i = 0; i < d.length; i += 4) {
              if (d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 128) ++blue;
              if (d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 0) ++yellow;
            }
            return [blue, yellow, d.length / 4]; })()""")
        check(colours[0] > colours[2] // 2 and colours[1] >= 20, f"the hint's picture: {colours}")
        # Under the hint nothing wakes the saver before the hint's deadline.
        wakes = browser.evaluate("window.tamaroWakes")
        time.sleep(2)
        check(browser.evaluate("window.tamaroWakes") == wakes,
              f"the page woke {browser.evaluate('window.tamaroWakes') - wakes} times under the hint")
        frames = browser.evaluate("window.tamaroEvents.filter(l => l.startsWith('block')).length")
        browser.key(" ", " ", "Space", 32)
        check(browser.wait_for(f"!({hint_up})", 5), "a character key did not close the hint")
        check(browser.wait_for(f"window.tamaroEvents.filter(l => l.startsWith('block')).length > {frames}", 10),
              "no new run after the hint")
        browser.key("a", "a", "KeyA", 65)
        check(browser.wait_for(hint_up, 5), "a key brought no hint again")
        browser.key("Escape", "", "Escape", 27)
        check(browser.wait_for("window.location.search === '?dialog'", 10), "Escape in the hint did not show the dialog")

        # The dialog page: its texts from the control table, and a test button
        # that starts its pattern.
        browser.wait_for("document.getElementById('Command1') !== null", 10)
        captions = browser.evaluate(
            "[9,8,7,6,5,4,3,1,0].map(i => document.getElementById('Command2(' + i + ')').textContent)")
        check(captions == ["男達orWin", "関節orﾋﾟﾗﾐｯﾄﾞ", "うずまき", "のたうち", "スパイラル", "ﾌﾞｯﾄﾋﾞor扇子",
                           "内臓orクロス+", "じゅず", "トンネル"], f"the test buttons' captions: {captions}")
        check(browser.evaluate("document.getElementById('Frame1-caption').textContent") == "テスト", "the frame")
        check(browser.evaluate("document.getElementById('Command1').textContent") == "ＯＫ", "the OK button")
        check(browser.wait_for("window.tamaroEvents.includes('corner done')", 10), "the corner animation never ended")
        browser.evaluate("document.getElementById('Command2(5)').click()")
        check(browser.wait_for("window.location.search === '?first=5'", 10), "the test button did not start the saver")
        check(browser.wait_for("(window.tamaroEvents || []).includes('block 5')", 10), "pattern 5 did not start")
        # Its title, in the saver's colour, in the top-left corner.
        cyan = browser.evaluate("""(() => { const c = document.getElementById('canvas');
            const d = c.getContext('2d').getImageData(0, 0, 200, 24).data; let n = 0;
            for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] > 128 && d[i + 1] === d[i + 2]) ++n;
            return n; })()""")
        check(cyan >= 20, f"no title in the first frame of pattern 5 ({cyan} cyan pixels)")
        # The page's icon is the program's, drawn by the page: nothing asks
        # the server for one it does not have.
        check(browser.evaluate("document.querySelector(\"link[rel='icon']\").href.startsWith('data:image/png')"),
              "the page has no icon of its own")
        check(browser.evaluate("document.title").startswith("Tamaro "), "the page's title names no version")
        check(not missing, f"requests the server could not answer: {missing}")
        errors = [line for line in browser.console if "exception" in line or "Aborted" in line]
        check(not errors, f"the page reported errors: {errors[:3]}")
    finally:
        browser.close()
        server.shutdown()
    if not failed:
        print("web page: all checks passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
