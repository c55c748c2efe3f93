"""A user's path through Quillo under Wayland, with the compositor's own
pointer: press on the upper "Caps", move, release on the lower "Ctrl", click
"Activate New Map", click the message box's "OK", and check what the
simulated keyboard received.

Run by run_wayland_test.sh inside a D-Bus session, beside a headless sway and
wayvnc:
    wayland_pointer_client.py QUILLO SCRATCH_FOLDER
with QUILLO_TEST_WAYLAND_DISPLAY, QUILLO_TEST_SWAYSOCK and
QUILLO_TEST_VNC_SOCKET set to the compositor's, sway's IPC and wayvnc's sockets.

The pointer goes through the compositor as a mouse would: VNC pointer events
become wayvnc's virtual pointer on sway's seat, and sway sends the window
its motion and buttons. Where to point comes from the compositor (where the
window is: swaymsg -t get_tree) plus the program (where the key is in its
window: the key's extents over AT-SPI, in window coordinates). AT-SPI only
reads here; it performs no action.
"""
import json
import os
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
import desktop_client  # noqa: E402
from desktop_client import (CAPS_CODE, CTRL_SLOT, TABLE_DIGITS, fail, find, read_table,  # noqa: E402
                            start_bus, stop, wait_for)

desktop_client.test_name = "wayland test"
STEP_SECONDS = 0.05  # between pointer events, as a hand would move

# RFB (VNC) protocol, version 3.8 (RFC 6143).
RFB_VERSION = b"RFB 003.008\n"
RFB_SECURITY_NONE = 1
RFB_POINTER_EVENT = 5
RFB_LEFT_BUTTON = 1


class VncPointer:
    """The compositor's pointer, through wayvnc: a VNC client that only points and clicks."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(path)
        version = self.receive(12)
        if not version.startswith(b"RFB 003."):
            fail("wayvnc does not speak RFB: %r" % version)
        self.sock.sendall(RFB_VERSION)
        count = self.receive(1)[0]
        if count == 0:
            length = struct.unpack(">I", self.receive(4))[0]
            fail("wayvnc refused the connection: %r" % self.receive(length))
        types = self.receive(count)
        if RFB_SECURITY_NONE not in types:
            fail("wayvnc offers no security type None (offers %s)" % list(types))
        self.sock.sendall(bytes([RFB_SECURITY_NONE]))
        if struct.unpack(">I", self.receive(4))[0] != 0:
            fail("wayvnc did not accept security type None")
        self.sock.sendall(b"\x01")  # ClientInit: share the desktop
        self.width, self.height = struct.unpack(">HH", self.receive(4))
        self.receive(16)  # pixel format
        name_length = struct.unpack(">I", self.receive(4))[0]
        self.receive(name_length)
        self.buttons = 0
        self.x = self.y = 0

    def receive(self, count):
        data = b""
        while len(data) < count:
            part = self.sock.recv(count - len(data))
            if not part:
                fail("wayvnc closed the connection")
            data += part
        return data

    def send(self, x, y):
        self.x, self.y = x, y
        self.sock.sendall(struct.pack(">BBHH", RFB_POINTER_EVENT, self.buttons, x, y))
        time.sleep(STEP_SECONDS)

    def move(self, x, y, steps=1):
        start_x, start_y = self.x, self.y
        for i in range(1, steps + 1):
            self.send(start_x + (x - start_x) * i // steps, start_y + (y - start_y) * i // steps)

    def press(self):
        self.buttons |= RFB_LEFT_BUTTON
        self.send(self.x, self.y)

    def release(self):
        self.buttons &= ~RFB_LEFT_BUTTON
        self.send(self.x, self.y)

    def click(self, point):
        self.move(*point, steps=5)
        self.press()
        self.release()


def settled(what, probe):
    """probe's value once three readings a tenth of a second apart agree."""
    readings = []

    def reading():
        readings.append(probe())
        return readings[-1] if len(readings) >= 3 and readings[-1] and readings[-1] == readings[-2] == readings[-3] \
            else None
    return wait_for(what, reading)


def sway_windows(pid):
    """The windows (views) of the process in sway's tree, in the order sway made them."""
    result = subprocess.run(["swaymsg", "-s", os.environ["QUILLO_TEST_SWAYSOCK"], "-t", "get_tree", "-r"],
                            capture_output=True, text=True, timeout=10)
    if result.returncode != 0:
        fail("swaymsg -t get_tree failed: " + result.stderr.strip())
    views = []

    def walk(node):
        if node.get("pid") == pid:
            views.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)

    walk(json.loads(result.stdout))
    return sorted(views, key=lambda view: view["id"])


def window_origin(view):
    """Where the window's own top left corner is in the compositor's layout
    (the output is at 0,0 and VNC's framebuffer is the output)."""
    return view["rect"]["x"] + view["window_rect"]["x"], view["rect"]["y"] + view["window_rect"]["y"]


def centre_on_screen(node, view):
    """The centre of an accessible, from its extents in its window and where sway put that window."""
    import pyatspi
    extents = node.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        fail("%r has no extents in its window: %s" % (node.name, extents))
    x, y = window_origin(view)
    return x + extents.x + extents.width // 2, y + extents.y + extents.height // 2


def check_window_size(frame, view, what):
    """The window sway shows is the program's window, not one with decorations of its own around it."""
    import pyatspi
    extents = frame.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    shown = view["window_rect"]
    if (extents.width, extents.height) != (shown["width"], shown["height"]):
        fail("%s is %dx%d by AT-SPI but %dx%d in sway: the points would be off" %
             (what, extents.width, extents.height, shown["width"], shown["height"]))


def main():
    quillo, scratch = sys.argv[1], sys.argv[2]
    start_bus()
    import pyatspi  # after the bus is up: it connects when imported

    log_path = os.path.join(scratch, "tables.log")
    err_path = os.path.join(scratch, "quillo.err")
    env = dict(os.environ, QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=os.environ["QUILLO_TEST_WAYLAND_DISPLAY"],
               QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANGUAGE="en")
    with open(err_path, "w", encoding="utf-8") as err:
        program = subprocess.Popen([quillo, "--simulate=" + log_path], env=env, stdin=subprocess.DEVNULL,
                                   stderr=err)
    try:
        def running():
            if program.poll() is not None:
                with open(err_path, encoding="utf-8", errors="replace") as err:
                    fail("Quillo ended (exit code %s) before the test was done; it said:\n%s"
                         % (program.returncode, err.read()))
            return True

        desktop = pyatspi.Registry.getDesktop(0)

        def application():
            running()
            for app in desktop:
                if app is not None and app.name.lower() == "quillo":
                    return app
            return None

        app = wait_for("Quillo on the AT-SPI bus", application)
        # The main window is the application's first window (a dialog, to AT-SPI).
        frame = wait_for("the main window", lambda: running() and app.childCount > 0 and app.getChildAtIndex(0))
        caps = wait_for('the upper key "Caps"', lambda: find(app, "Caps", "Key Before Remap"))
        ctrl = wait_for('the lower key "Ctrl"', lambda: find(app, "Ctrl", "Key After Remap"))
        activate = wait_for('"Activate New Map"',
                            lambda: find(app, "Activate New Map", role=pyatspi.ROLE_PUSH_BUTTON))
        wait_for("Quillo's window in sway's tree", lambda: running() and sway_windows(program.pid))
        settled("where sway placed Quillo's window", lambda: running() and window_origin(sway_windows(program.pid)[0]))
        main_view = sway_windows(program.pid)[0]
        check_window_size(frame, main_view, "the main window")

        pointer = VncPointer(os.environ["QUILLO_TEST_VNC_SOCKET"])
        caps_at = centre_on_screen(caps, main_view)
        ctrl_at = centre_on_screen(ctrl, main_view)
        print("wayland test: window at %s in sway; Caps at %s, Ctrl at %s on the screen (%dx%d)"
              % (window_origin(main_view), caps_at, ctrl_at, pointer.width, pointer.height))
        pointer.move(*caps_at, steps=5)
        pointer.press()
        # The press reached the key: it is held down while the drag lasts.
        wait_for('the upper "Caps" to be held down by the press',
                 lambda: running() and caps.getState().contains(pyatspi.STATE_PRESSED))
        pointer.move(*ctrl_at, steps=20)
        pointer.release()
        wait_for('the lower "Ctrl" to be named "Ctrl, now Caps" after the drag',
                 lambda: running() and ctrl.name == "Ctrl, now Caps")

        pointer.click(centre_on_screen(activate, main_view))

        def message_box():
            running()
            views = [view for view in sway_windows(program.pid) if view["id"] != main_view["id"]]
            return views[0] if views else None

        wait_for("the message box's window in sway", message_box)
        ok = wait_for('the message box\'s "OK"', lambda: find(app, "OK", role=pyatspi.ROLE_PUSH_BUTTON))
        table = wait_for("a table in the simulated keyboard's log", lambda: read_table(log_path))

        def ok_on_screen():
            box_view = message_box()
            return centre_on_screen(ok, box_view) if box_view else None

        # sway places a new floating window after its first frame and the box
        # lays itself out when shown: on a busy machine the first reading can
        # still move. Click where OK stays put; click again only while the box
        # is still there.
        for _ in range(3):
            pointer.click(settled("where the message box's OK is", ok_on_screen))
            deadline = time.monotonic() + 5
            while message_box() and time.monotonic() < deadline:
                time.sleep(0.1)
            if not message_box():
                break
        wait_for("the message box to close", lambda: running() and not message_box())

        if len(table) != TABLE_DIGITS:
            fail("the logged table has %d hex digits, not %d: %r" % (len(table), TABLE_DIGITS, table))
        code = int(table[2 * CTRL_SLOT:2 * CTRL_SLOT + 2], 16)
        if code != CAPS_CODE:
            fail("slot %d of the written table is 0x%02x, not 0x%02x (Caps)" % (CTRL_SLOT, code, CAPS_CODE))
        print("wayland test: Caps dragged onto Ctrl with the compositor's pointer; slot %d written as 0x%02x"
              % (CTRL_SLOT, code))
    finally:
        stop(program)


if __name__ == "__main__":
    main()
