#!/usr/bin/python3
"""Starts a program and prints the milliseconds until one of its top-level
windows whose title matches a pattern is mapped on the X display, then its
process id. Event-driven (no polling), so the measurement does not steal CPU
from the program being measured."""
import os
import re
import select
import subprocess
import sys
import time

from Xlib import X, display

pattern = re.compile(sys.argv[1])
command = sys.argv[2:]
screen = display.Display()
root = screen.screen().root
root.change_attributes(event_mask=X.SubstructureNotifyMask | X.PropertyChangeMask)
screen.sync()
NET_WM_NAME = screen.intern_atom("_NET_WM_NAME")
UTF8 = screen.intern_atom("UTF8_STRING")


def title(window):
    try:
        prop = window.get_full_property(NET_WM_NAME, UTF8)
        if prop is not None:
            return prop.value.decode("utf-8", "replace")
        name = window.get_wm_name()
        return name if isinstance(name, str) else ""
    except Exception:
        return ""


start = time.monotonic()
log = open(os.path.join(os.environ.get("HOME", "/tmp"), "bench-programs.log"), "ab")
process = subprocess.Popen(command, stdout=log, stderr=log)
deadline = start + 30
while True:
    while screen.pending_events() == 0:
        if process.poll() is not None or time.monotonic() > deadline:
            sys.stderr.write("wait-window: %s did not show its window\n" % command[0])
            sys.exit(1)
        select.select([screen.fileno()], [], [], 0.05)
    event = screen.next_event()
    if event.type == X.MapNotify and pattern.search(title(event.window)):
        break
elapsed = (time.monotonic() - start) * 1000
print("%d %d" % (round(elapsed), process.pid))
