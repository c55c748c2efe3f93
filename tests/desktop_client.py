"""What the desktop clients of the tests share (the screen reader's in
tests/a11y, the Wayland pointer's in tests/wayland): failing with the test's
name, waiting, the AT-SPI bus and tree, and the tables the simulated keyboard
received.
"""
import subprocess
import sys
import time

CTRL_SLOT = 5        # the left Ctrl's matrix position
CAPS_CODE = 0x39     # factory standard-layer code of Caps
TABLE_PREFIX = "table: "
TABLE_DIGITS = 336   # 168 bytes, two hex digits each
WAIT_SECONDS = 30

test_name = "desktop test"


def fail(message):
    print(test_name + ": " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            fail("gave up waiting for " + what)
        time.sleep(0.1)


def start_bus():
    """The AT-SPI bus is started on demand by the session bus; say clearly when it cannot be."""
    result = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True, text=True, timeout=30)
    if result.returncode != 0 or "unix:" not in result.stdout:
        fail("the AT-SPI bus could not start (org.a11y.Bus.GetAddress: %s). Is at-spi2-core installed "
             "('make deps')?" % (result.stderr.strip() or result.stdout.strip()))


def walk(node):
    """Every accessible under node, depth first, in the order the program made them."""
    try:
        count = node.childCount
    except Exception:  # a dialog that closed while we looked
        return
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from walk(child)


def find(root, name, description_start=None, role=None):
    for node in walk(root):
        if node.name != name:
            continue
        if description_start is not None and not (node.description or "").startswith(description_start):
            continue
        if role is not None and node.getRole() != role:
            continue
        return node
    return None


def stop(program):
    """Ends the program the test started, by force if it does not end."""
    program.terminate()
    try:
        program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()


def read_tables(log_path):
    try:
        with open(log_path, encoding="ascii") as log:
            return [line[len(TABLE_PREFIX):].strip() for line in log if line.startswith(TABLE_PREFIX)]
    except FileNotFoundError:
        return []


def read_table(log_path):
    tables = read_tables(log_path)
    return tables[0] if tables else None
