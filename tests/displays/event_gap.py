#!/usr/bin/env python3
"""Prints the milliseconds between two lines appearing in an event log.

    event_gap.py LOG FIRST LAST SECONDS READY

Polls LOG every half millisecond for up to SECONDS; the gap runs from the
poll that first sees a line equal to FIRST to the one that first sees LAST.
Creates the file READY once it polls, so that the program it watches is
started after. Exits 1 when LAST has not come by then.
"""
import sys
import time


def main():
    path, first, last, seconds, ready = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), sys.argv[5]
    first_seen = None
    open(ready, "w").close()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            with open(path, encoding="utf-8", errors="replace") as log:
                lines = log.read().splitlines()
        except FileNotFoundError:
            lines = []
        now = time.monotonic()
        if first_seen is None and first in lines:
            first_seen = now
        if first_seen is not None and last in lines:
            print(f"{(now - first_seen) * 1000:.1f}")
            return 0
        time.sleep(0.0005)
    return 1


if __name__ == "__main__":
    sys.exit(main())
