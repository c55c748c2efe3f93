#!/bin/sh
# Runs screen_reader_client.py against the built program inside its own
# virtual X server and D-Bus session, so that it needs no display and leaves
# the user's session alone.
#   run_screen_reader_test.sh QUILLO CLIENT SCRATCH_FOLDER
set -eu

quillo=$1
client=$2
scratch=$3

missing=""
command -v Xvfb >/dev/null 2>&1 || missing="$missing xvfb (Xvfb)"
command -v dbus-run-session >/dev/null 2>&1 || missing="$missing dbus (dbus-run-session)"
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] || missing="$missing at-spi2-core (the AT-SPI bus)"
# Debian's pyatspi is for Debian's own Python, whatever python3 comes first in PATH.
/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1 || missing="$missing python3-pyatspi"
if [ -n "$missing" ]; then
    echo "screen-reader test: missing:$missing. Install them with 'make deps' (Debian packages)." >&2
    exit 1
fi

. "$(dirname "$0")/../start_xvfb.sh"
# The bus launcher and Qt read these; the record of what the window writes
# stays in the scratch folder too.
scratch_environment "$scratch"
xvfb_pid=""
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || :' EXIT
start_xvfb "screen-reader test" 1280x1024x24 "$scratch"
status=0
dbus-run-session -- /usr/bin/python3 "$client" "$quillo" "$scratch" || status=$?
if [ "$status" -ne 0 ]; then
    echo "screen-reader test: failed on display $DISPLAY; the X server said:" >&2
    cat "$scratch/xvfb.log" >&2
fi
exit "$status"
