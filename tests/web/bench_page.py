#!/usr/bin/env python3
"""Figures of the browser build, for reports (not a test: nothing here fails on a number).

    bench_page.py --site build/web [--seconds 15]

Prints the transferred size (each file gzip-compressed, as a server sends them), the time from
the page's start to its first drawn frame on localhost, and the frame time of a race at 390x844
(3x, drawing at 2x) in headless Chromium on the software rasteriser: median and 95th percentile
of the intervals between animation frames while the autopilot drives.
"""
import argparse
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webpage  # noqa: E402
import test_page  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--seconds", type=float, default=15.0)
    parser.add_argument("--loads", type=int, default=3)
    args = parser.parse_args()

    total = 0
    for name in sorted(os.listdir(args.site)):
        with open(os.path.join(args.site, name), "rb") as f:
            data = f.read()
        packed = len(gzip.compress(data, 9))
        total += packed
        print(f"size {name}: {len(data) / 1e6:.2f} MB, gzip {packed / 1e6:.2f} MB")
    print(f"size total gzip: {total / 1e6:.2f} MB")

    site = webpage.Site(args.site)
    browser = webpage.Browser()
    try:
        page = browser.first_page()
        page.phone(390, 844, 3)
        firsts = []
        for _ in range(args.loads):
            page.open(site.url)
            firsts.append(page.wait_first_frame(120))
            time.sleep(1.0)
        print(f"first frame: median {statistics.median(firsts):.0f} ms of {[round(f) for f in firsts]}")

        test_page.to_the_race(page, "Bench")
        page.command("autopilot on")
        page.evaluate("""(function() {
            window.dsFrames = []; var last = performance.now();
            function tick(now) { window.dsFrames.push(now - last); last = now; requestAnimationFrame(tick); }
            requestAnimationFrame(tick); })()""")
        time.sleep(args.seconds)
        frames = sorted(page.evaluate("window.dsFrames.slice(1)"))
        median = statistics.median(frames)
        p95 = frames[min(len(frames) - 1, int(0.95 * len(frames)))]
        print(f"race frame 390x844 (2x): median {median:.1f} ms, p95 {p95:.1f} ms over {len(frames)} frames")
    finally:
        browser.close()
        site.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
