#!/usr/bin/env python3
"""Times a firmware download of kiv-sim from its log.

    LogSpan.py LOG OFFSET TIMEOUT_S

Prints "ready" once it watches, then reads the log from byte OFFSET as it
grows and prints the milliseconds from the record of the event "upgrade
begin" to that of "upgrade received" (the last block is in and
acknowledged). Each record is seen within 2 ms of its
writing; exit status 1 when the download does not end within TIMEOUT_S.
"""
import sys
import time

BEGIN = b"upgrade begin"
END = b"upgrade received"


def main():
    path, offset, timeout = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    deadline = time.monotonic() + timeout
    begun = None
    tail = b""
    with open(path, "rb") as log:
        log.seek(offset)
        print("ready", flush=True)
        while time.monotonic() < deadline:
            chunk = log.read()
            if not chunk:
                time.sleep(0.002)
                continue
            now = time.monotonic()
            text = tail + chunk
            if begun is None and BEGIN in text:
                begun = now
                text = text[text.index(BEGIN) + len(BEGIN):]
            if begun is not None and END in text:
                print(round((now - begun) * 1000), flush=True)
                return 0
            tail = text[-64:]
    return 1


if __name__ == "__main__":
    sys.exit(main())
