"""A screen reader's path through Quillo: find keys by accessible name, act on
them, activate the map, and check what the simulated keyboard received; then
the action of every item of every menu, each answered while the dialog it
opened is still open, and that dialog used through its own buttons.

Run by run_screen_reader_test.sh inside Xvfb and a D-Bus session:
    screen_reader_client.py QUILLO SCRATCH_FOLDER
"""
import os
import subprocess
import sys
import time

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


def do_action(node, name, what):
    """The action, as a screen reader's call: its reply must come (no D-Bus
    timeout) while whatever it opened is still open. Returns the seconds the
    reply took."""
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == name:
            started = time.monotonic()
            try:
                done = action.doAction(i)
            except Exception as error:  # GLib.Error: "Did not receive a reply"
                fail("%s: the %s action got no answer: %s" % (what, name, error))
            if not done:
                fail("%s: the %s action was refused" % (what, name))
            return time.monotonic() - started
    fail("%s offers no %s action" % (what, name))


def dialogs(app):
    """The program's windows besides the main window (its first), by name."""
    import pyatspi
    shown = []
    for i in range(1, app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
            shown.append(window)
    return shown


def menu_items(app):
    """(menu, item) for every item of every menu of the menu bar and of their
    submenus (the submenu's name for menu), separators left out."""
    import pyatspi
    bar = wait_for("the menu bar", lambda: find_role(app, pyatspi.ROLE_MENU_BAR))
    items = []

    def of(menu):
        popup = menu.getChildAtIndex(0)
        for i in range(popup.childCount):
            item = popup.getChildAtIndex(i)
            if item.childCount > 0 and item.getChildAtIndex(0).getRole() == pyatspi.ROLE_POPUP_MENU:
                of(item)
            elif item.getRole() == pyatspi.ROLE_MENU_ITEM:
                items.append((menu.name, item))

    for m in range(bar.childCount):
        of(bar.getChildAtIndex(m))
    return items


def find_role(root, role):
    import pyatspi  # noqa: F401
    for node in desktop_client.walk(root):
        if node.getRole() == role:
            return node
    return None


def menu_item(app, menu_name, item_name):
    for menu, item in menu_items(app):
        if menu == menu_name and item.name.split(" ")[0] == item_name.split(" ")[0] and \
                (item.name == item_name or item_name in ("Undo", "Redo")):
            return item
    fail("no item %r in the %s menu" % (item_name, menu_name))


def press_in(window, button, what):
    import pyatspi
    node = wait_for('"%s" in %s' % (button, what),
                    lambda: next((n for n in desktop_client.walk(window) if n.name == button and
                                  n.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                                  n.getState().contains(pyatspi.STATE_ENABLED)), None))
    return do_action(node, "press", '"%s" in %s' % (button, what))


def type_into(window, label, text, what):
    import pyatspi
    field = wait_for('the field "%s" in %s' % (label, what),
                     lambda: find(window, label, role=pyatspi.ROLE_TEXT))
    field.queryEditableText().setTextContents(text)


def wait_for_file(path):
    wait_for(path + " to be written", lambda: os.path.exists(path) and os.path.getsize(path) > 0)


def every_menu_item(app, program, scratch):
    """Each menu item's action and the dialog it opens: the action answers
    with the dialog open, and the dialog's own buttons (themselves actions
    that must answer) finish the work."""
    saved = os.path.join(scratch, "saved.json")
    picture = os.path.join(scratch, "sheet.png")
    printed = os.path.join(scratch, "printed.pdf")

    def file_dialog(path, button):
        def use(window, what):
            type_into(window, "File name:", path, what)
            seconds = press_in(window, button, what)
            if button == "Save":
                wait_for_file(path)
            return seconds
        return use

    def print_dialog(window, what):
        type_into(window, "Output file:", printed, what)
        seconds = press_in(window, "Print", what)
        wait_for_file(printed)
        return seconds

    def button(name):
        return lambda window, what: press_in(window, name, what)

    # (menu, item, the dialog it opens or None, how the dialog is answered
    # or, without one, what is checked after)
    steps = [
        ("File", "Save Map...", "Save Map", file_dialog(saved, "Save")),
        ("File", "Open Map...", "Open Map", file_dialog(saved, "Open")),
        # The map just saved and opened is the first recent map (the home
        # folder is the scratch folder).
        ("Open Recent", "1 saved.json (~)", None, None),
        ("Open Recent", "Clear the List", None,
         lambda: wait_for("the recent list to be empty",
                          lambda: ("Open Recent", "No recent maps") in [(m, i.name) for m, i in menu_items(app)])),
        ("File", "Open Last Written Map", None, None),
        ("File", "Export Picture...", "Export Picture", file_dialog(picture, "Save")),
        ("File", "Print...", "Print Key Map", print_dialog),
        ("Edit", "Undo", None, None),
        ("Edit", "Redo", None, None),
        ("Edit", "Revert Page", None, None),
        ("View", "Zoom In", None, None),
        ("View", "Zoom Out", None, None),
        ("View", "Actual Size", None, None),
        ("Keyboard", "Test Keys...", "Test Keys", button("Close")),
        ("Keyboard", "History...", "History of Writes", button("Close")),
        ("Keyboard", "Restore Factory Fn Layer", "Quillo", button("OK")),
        ("Help", "About Quillo...", "About Quillo", button("OK")),
    ]
    covered = {(menu, item.split(" ")[0] if item in ("Undo", "Redo") else item) for menu, item, _, _ in steps}
    covered.add(("File", "Quit"))
    import pyatspi
    for menu, item in menu_items(app):
        if not item.getState().contains(pyatspi.STATE_ENABLED):
            continue  # "No recent maps", Undo with nothing to undo
        name = item.name.split(" ")[0] if item.name.split(" ")[0] in ("Undo", "Redo") else item.name
        if (menu, name) not in covered:
            fail("the menu item %s > %s is not tried here: add it to the steps" % (menu, item.name))

    figures = []
    for menu, name, title, answer in steps:
        what = "%s > %s" % (menu, name)
        if dialogs(app):
            fail("before %s a window was still open: %s" % (what, [w.name for w in dialogs(app)]))
        seconds = do_action(menu_item(app, menu, name), "press", what)
        figures.append("%s %.3f s" % (what, seconds))
        if title is None:
            if answer is not None:
                answer()
            continue
        window = wait_for('the window "%s" after %s' % (title, what),
                          lambda: next((w for w in dialogs(app) if w.name == title), None))
        button_seconds = answer(window, what)
        if button_seconds is not None:
            figures.append("its button %.3f s" % button_seconds)
        wait_for('"%s" to close' % title, lambda: not dialogs(app))

    # Quit with an edit neither written nor saved: the question answers the
    # action at once; Cancel keeps the window, Quit ends the program.
    std_setup = wait_for('"Std Setup"', lambda: find(app, "Std Setup", role=pyatspi_role("RADIO_BUTTON")))
    act(std_setup, "toggle")
    wait_for('"Std Setup" to be checked', lambda: is_checked(std_setup))
    # (Not Caps onto Ctrl: Open Last Written Map gave the page that map, as
    # safe as its record.)
    tab = wait_for('the upper key "Tab"', lambda: find(app, "Tab", "Key Before Remap"))
    press(tab)
    wait_for('"Tab" to be picked', lambda: (tab.description or "").startswith("Picked"))
    esc = wait_for('the lower key "Esc"', lambda: find(app, "Esc", "Key After Remap"))
    press(esc)
    wait_for('the lower "Esc" to be named "Esc, now Tab"', lambda: esc.name == "Esc, now Tab")
    # A record that cannot be marked asks before the write. While that
    # question is open, a second Activate (an action the box's modality does
    # not hold off) writes nothing and asks nothing; Cancel writes nothing.
    log_path = os.path.join(scratch, "tables.log")
    tables_before = len(read_tables(log_path))
    state = os.path.join(scratch, "state", "quillo")
    for name in os.listdir(state):
        if name.endswith("-std.meta.json"):
            os.remove(os.path.join(state, name))
            os.mkdir(os.path.join(state, name))
            open(os.path.join(state, name, "inside"), "w").close()
    activate = find(app, "Activate New Map", role=pyatspi.ROLE_PUSH_BUTTON)
    press(activate)
    question = wait_for("the question before a write", lambda: next(
        (w for w in dialogs(app) if w.name == "Quillo"), None))
    do_action(activate, "press", "Activate New Map with the question open")
    wait_for("the line to say the question waits", lambda: find(
        app, "A question is waiting for its answer; nothing was written to the keyboard. Answer the question first."))
    if len(dialogs(app)) != 1:
        fail("a second Activate opened another window: %s" % [w.name for w in dialogs(app)])
    press_in(question, "Cancel", "the question before a write")
    wait_for("the question to close", lambda: not dialogs(app))
    if len(read_tables(log_path)) != tables_before:
        fail("a table was written while the question was open or after Cancel")
    figures.append("Activate with the question open: nothing written")

    for answer, ends in (("Cancel", False), ("Quit", True)):
        seconds = do_action(menu_item(app, "File", "Quit"), "press", "File > Quit")
        figures.append("File > Quit (then %s) %.3f s" % (answer, seconds))
        question = wait_for("the question before quitting", lambda: program.poll() is not None or next(
            (w for w in dialogs(app) if w.name == "Quillo"), None))
        if program.poll() is not None:
            fail("File > Quit ended the program (exit code %d) without asking about the edits"
                 % program.returncode)
        press_in(question, answer, "the question before quitting")
        if ends:
            wait_for("the program to end after Quit", lambda: program.poll() is not None)
            if program.returncode != 0:
                fail("the program ended with %d after Quit" % program.returncode)
        else:
            wait_for("the question to close", lambda: not dialogs(app))
            if program.poll() is not None:
                fail("Cancel in the question before quitting ended the program")
    print("screen-reader test: every menu item answered with its dialog open: " + ", ".join(figures))


def pyatspi_role(name):
    import pyatspi
    return getattr(pyatspi, "ROLE_" + name)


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
    # No print server: the print dialog offers only its PDF file, whatever
    # printers the computer has.
    env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               CUPS_SERVER=os.path.join(scratch, "no-print-server"))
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

        every_menu_item(app, program, scratch)
    finally:
        stop(program)


if __name__ == "__main__":
    main()
