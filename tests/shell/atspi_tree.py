#!/usr/bin/python3
"""The main window read over the real accessibility bus, as a screen reader on the desktop reads
it: run under dbus-run-session and xvfb-run, with the quillet program as the argument.

A copy of the program runs in a folder of its own, with a secure list of two people. Checked: each
link of a side-bar panel is one object; the home page's headings are buttons that can be
pressed; a row of the secure list is ticked and unticked through its Toggle action and reports
it; the list's pop-up menu is in the tree while it is open; no hidden answer label is read."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

DEADLINE = float(os.environ.get("ATSPI_DEADLINE", "60"))  # seconds for the program to answer; an outcome is waited for, not a time


def wait_for(what, condition):
    end = time.monotonic() + DEADLINE
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        # The bus's news (a program that came, children that changed) updates the tree's copy here.
        while context.pending():
            context.iteration(False)
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("waited in vain for " + what)


def walk(node, depth=0):
    yield node
    if depth < 30:
        for child in node:
            if child is not None:
                yield from walk(child, depth + 1)


def find(root, role, name):
    return next((n for n in walk(root) if n.getRoleName() == role and n.name == name), None)


def run_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    raise AssertionError(f"no action {name} on {node.getRoleName()} '{node.name}'")


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def main(program):
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)
            print("FAILED:", what, flush=True)

    folder = tempfile.mkdtemp(prefix="quillet-atspi-")
    copy = os.path.join(folder, "quillet")
    shutil.copy2(program, copy)
    with open(os.path.join(folder, "dbemail.vdb"), "wb") as store:
        store.write(b"ann@example.org\x03Ann\r\nbob@example.org\x03Bob\r\n")
    # A runtime folder of its own: the single-copy lock of another Quillet must not stop this one.
    runtime = os.path.join(folder, "run")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime,
               HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_DATA_HOME=os.path.join(folder, "data"), MAILDIR=os.path.join(folder, "no-maildir"),
               MAIL=os.path.join(folder, "no-spool"))
    pyatspi.Registry.getDesktop(0)  # the accessibility bus and its registry up before the program asks
    process = subprocess.Popen([copy], env=env, cwd=folder)
    try:
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            return next((a for a in desktop if a is not None and a.name == "quillet"), None)
        app = wait_for("the program in the tree", lambda: process.poll() is None and application())
        frame = wait_for("the main window", lambda: find(app, "frame", "Quillet"))
        wait_for("the side bar", lambda: find(frame, "push button", "Secure list"))

        for panel in (n for n in walk(frame) if n.getRoleName() == "panel" and n.getState().contains(pyatspi.STATE_SHOWING)):
            names = [c.name for c in panel]
            expect(len(names) == len(set(names)), f"panel '{panel.name}' reads a link twice: {names}")
        for heading in ("Mailing agents", "Secure list", "Anti-spam tag", "Incoming mail", "Mail on hold"):
            buttons = [n for n in walk(frame) if n.getRoleName() == "push button" and n.name == heading]
            expect(len(buttons) == 2, f"'{heading}' is not both a side link and a home heading")
        expect(not [n for n in walk(app) if n.getRoleName() == "label" and n.name in ("ok", "cancel")],
               "a hidden answer label is read")

        side_link = next(n for n in walk(frame) if n.getRoleName() == "push button" and n.name == "Secure list"
                         and n.parent.getRoleName() == "panel")
        run_action(side_link, "Press")
        table = wait_for("the secure list", lambda: find(frame, "table", "Secure list"))
        rows = table.queryTable()
        wait_for("its two rows", lambda: rows.nRows == 2)
        for expected in (True, False):
            cell = rows.getAccessibleAt(1, 1)
            run_action(cell, "Toggle")
            wait_for(f"row 1 {'ticked' if expected else 'unticked'}",
                     lambda: checked(rows.getAccessibleAt(1, 1)) == expected)
        expect(not any(rows.isRowSelected(r) for r in range(rows.nRows)), "the Toggle highlighted a row")

        # A right click on the first row, where the pointer is (a key would need the window
        # manager's focus, and there is none here).
        box = rows.getAccessibleAt(0, 1).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b3c")
        popup = wait_for("the pop-up menu in the tree",
                         lambda: next((c for c in app if c is not None and c.getRoleName() == "popup menu"), None))
        items = [i.name for i in popup]
        expect("Select all" in items and "Unselect all" in items, f"the pop-up menu reads {items}")
        pyatspi.Registry.generateKeyboardEvent(0xFF1B, None, pyatspi.KEY_SYM)  # Escape
        wait_for("the pop-up menu gone", lambda: all(c.getRoleName() != "popup menu" for c in app if c is not None))
    except AssertionError:
        print("the program", "runs" if process.poll() is None else f"ended with {process.returncode}", flush=True)
        raise
    finally:
        process.terminate()
        process.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
