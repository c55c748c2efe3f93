"""A screen reader's path through Quillo: find keys by accessible name, act on
them, activate the map, and check what the simulated keyboard received.

Run by run_screen_reader_test.sh inside Xvfb and a D-Bus session:
    screen_reader_client.py QUILLO SCRATCH_FOLDER
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
import desktop_client  # noqa: E402
from desktop_client import (CAPS_CODE, CTRL_SLOT, TABLE_DIGITS, fail, find, read_table,  # noqa: E402
                            read_tables, start_bus, stop, wait_for)

desktop_client.test_name = "screen-reader test"


def act(node, name):
    """An accessibility action ("Press", "Toggle"), as a screen reader performs it."""
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == name:
            action.doAction(i)
            return
    fail("%r offers no %s action (it has: %s)" %
         (node.name, name, [action.getName(i) for i in range(action.nActions)]))


def press(node):
    act(node, "press")


def is_checked(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_CHECKED)


def activate_new_map(app, where):
    """Press "Activate New Map" of the page shown, then the message box's "OK"."""
    import pyatspi
    activate = find(app, "Activate New Map", role=pyatspi.ROLE_PUSH_BUTTON)
    if activate is None:
        fail('no push button named "Activate New Map" on ' + where)
    press(activate)
    ok = wait_for('the message box\'s "OK"', lambda: find(app, "OK", role=pyatspi.ROLE_PUSH_BUTTON))
    press(ok)


def factory_fn_table(quillo, scratch):
    """The factory Fn table, as the command line writes it for an empty key map."""
    empty_map = os.path.join(scratch, "empty.json")
    with open(empty_map, "w", encoding="ascii") as out:
        out.write('{"format": "quillo-keymap", "version": 1, "std": {}, "fn": {}}')
    log_path = os.path.join(scratch, "reference.log")
    subprocess.run([quillo, "apply", empty_map, "--layer", "fn", "--simulate=" + log_path],
                   capture_output=True, timeout=60, check=True)
    return read_table(log_path)


def main():
    quillo, scratch = sys.argv[1], sys.argv[2]
    start_bus()
    import pyatspi  # after the bus is up: it connects when imported

    log_path = os.path.join(scratch, "tables.log")
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    program = subprocess.Popen([quillo, "--simulate=" + log_path], env=env)
    try:
        desktop = pyatspi.Registry.getDesktop(0)

        def application():
            for app in desktop:
                if app is not None and app.name.lower() == "quillo":
                    return app
            if program.poll() is not None:
                fail("Quillo ended (exit code %s) before it showed its window" % program.returncode)
            return None

        app = wait_for("Quillo on the AT-SPI bus", application)
        caps = wait_for('the upper key "Caps"', lambda: find(app, "Caps", "Key Before Remap"))
        ctrl = wait_for('the lower key "Ctrl"', lambda: find(app, "Ctrl", "Key After Remap"))

        press(caps)
        wait_for('"Caps" to be picked', lambda: (caps.description or "").startswith("Picked"))
        press(ctrl)
        wait_for('the lower "Ctrl" to be named "Ctrl, now Caps"', lambda: ctrl.name == "Ctrl, now Caps")

        activate_new_map(app, "the first page")

        table = wait_for("a table in the simulated keyboard's log", lambda: read_table(log_path))
        if len(table) != TABLE_DIGITS:
            fail("the logged table has %d hex digits, not %d: %r" % (len(table), TABLE_DIGITS, table))
        code = int(table[2 * CTRL_SLOT:2 * CTRL_SLOT + 2], 16)
        if code != CAPS_CODE:
            fail("slot %d of the written table is %d, not %d (Caps)" % (CTRL_SLOT, code, CAPS_CODE))
        wait_for("the message box to close", lambda: find(app, "OK", role=pyatspi.ROLE_PUSH_BUTTON) is None)
        if ctrl.name != "Ctrl, now Caps":
            fail('the lower key is named %r after the write, not "Ctrl, now Caps"' % ctrl.name)
        print("screen-reader test: Caps onto Ctrl by name and action; slot %d written as %d" % (CTRL_SLOT, code))

        # The radios follow a screen reader's Toggle: the 87Key page in the
        # Fn layer, and Activate writes that layer's table.
        size_radio = wait_for('the size radio "87Key"', lambda: find(app, "87Key", role=pyatspi.ROLE_RADIO_BUTTON))
        act(size_radio, "toggle")
        wait_for('"87Key" to be checked', lambda: is_checked(size_radio))
        fn_setup = wait_for('"Fn Setup" on the 87Key page',
                            lambda: find(app, "Fn Setup", role=pyatspi.ROLE_RADIO_BUTTON))
        act(fn_setup, "toggle")
        wait_for('"Fn Setup" to be checked', lambda: is_checked(fn_setup))
        activate_new_map(app, "the 87Key page")
        tables = wait_for("a second table in the log", lambda: read_tables(log_path)[1:])
        expected = factory_fn_table(quillo, scratch)
        if tables[0] != expected:
            fail("after toggling 87Key and Fn Setup, Activate wrote %r, not the factory Fn table %r"
                 % (tables[0], expected))
        print("screen-reader test: 87Key and Fn Setup by Toggle; Activate wrote the Fn table")
    finally:
        stop(program)


if __name__ == "__main__":
    main()
