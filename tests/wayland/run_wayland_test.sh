#!/bin/sh
# Runs wayland_pointer_client.py against the built program as a Wayland
# client of a headless sway of its own, with wayvnc giving the compositor a
# pointer that the client drives over VNC, inside a D-Bus session of its own
# (the client reads where the keys are over AT-SPI). Needs no display and
# leaves the user's session alone.
#   run_wayland_test.sh QUILLO CLIENT SCRATCH_FOLDER
set -eu

quillo=$1
client=$2
scratch=$3

say() { echo "wayland test: $*" >&2; }

missing=""
command -v sway >/dev/null 2>&1 || missing="$missing sway"
command -v swaymsg >/dev/null 2>&1 || missing="$missing sway (swaymsg)"
command -v wayvnc >/dev/null 2>&1 || missing="$missing wayvnc"
command -v dbus-run-session >/dev/null 2>&1 || missing="$missing dbus (dbus-run-session)"
[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] || missing="$missing at-spi2-core (the AT-SPI bus)"
# Debian's pyatspi is for Debian's own Python, whatever python3 comes first in PATH.
/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1 || missing="$missing python3-pyatspi"
set -- /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so
[ -e "$1" ] || missing="$missing qt6-wayland (Qt's Wayland platform)"
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null 2>&1 || missing="$missing util-linux (setpriv)"
fi
if [ -n "$missing" ]; then
    say "missing:$missing. Install them with 'make deps' (Debian packages)."
    exit 1
fi

rm -rf "$scratch"
mkdir -p "$scratch"
# sway refuses to run as root: as root, the compositor and wayvnc run as
# nobody, in a folder of their own under /tmp (the build tree may be closed to
# nobody). Their sockets are in a runtime folder only that user may enter;
# root still reaches them, and the program is given their full paths.
compositor=$(mktemp -d /tmp/quillo-wayland.XXXXXX)
runtime="$compositor/runtime"
mkdir -m 700 "$runtime"
as_compositor=""
if [ "$(id -u)" -eq 0 ]; then
    as_compositor="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi
sway_pid=""
vnc_pid=""
cleanup() {
    for pid in $vnc_pid $sway_pid; do kill "$pid" 2>/dev/null || :; done
    for pid in $vnc_pid $sway_pid; do wait "$pid" 2>/dev/null || :; done
    rm -rf "$compositor"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# One headless output, larger than the window; every window floats at its own
# size (centred), with sway's title bar and border around it.
cat >"$compositor/sway.conf" <<'CONF'
xwayland disable
output * resolution 1600x1200 position 0 0
default_border normal
default_floating_border normal
for_window [title=".*"] floating enable
CONF
[ -z "$as_compositor" ] || chown -R nobody:nogroup "$compositor"

# Each compositor process ends by itself at the latest when ctest would end the test.
limit=170
env -i PATH="$PATH" HOME="$compositor" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 WLR_LIBINPUT_NO_DEVICES=1 \
    timeout "$limit" $as_compositor sway -c "$compositor/sway.conf" >"$scratch/sway.log" 2>&1 </dev/null &
sway_pid=$!

# Waits up to 30 s for a socket in the runtime folder; answers its path.
wait_for_socket() {
    pattern=$1 what=$2 pid=$3 log=$4
    waited=0
    while :; do
        for path in "$runtime"/$pattern; do
            if [ -S "$path" ]; then
                echo "$path"
                return 0
            fi
        done
        if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 300 ]; then
            say "$what did not start; it said:"
            cat "$log" >&2
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
}
wayland_socket=$(wait_for_socket 'wayland-[0-9]*' "the headless sway compositor" "$sway_pid" "$scratch/sway.log")
sway_socket=$(wait_for_socket 'sway-ipc.*.sock' "sway's IPC socket" "$sway_pid" "$scratch/sway.log")

# wayvnc adds a virtual pointer and keyboard to sway's seat and takes VNC's
# pointer events on a Unix socket, so no TCP port is taken.
env -i PATH="$PATH" HOME="$compositor" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$wayland_socket" \
    timeout "$limit" $as_compositor wayvnc --unix-socket "$runtime/vnc.sock" \
    >"$scratch/wayvnc.log" 2>&1 </dev/null &
vnc_pid=$!
vnc_socket=$(wait_for_socket 'vnc.sock' "wayvnc" "$vnc_pid" "$scratch/wayvnc.log")

# The program's own runtime folder, and a fresh home and state folder that
# keep the user's settings and records out.
export HOME="$scratch"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_STATE_HOME="$scratch/state"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY XAUTHORITY WAYLAND_SOCKET
export QUILLO_TEST_WAYLAND_DISPLAY="$wayland_socket"
export QUILLO_TEST_SWAYSOCK="$sway_socket"
export QUILLO_TEST_VNC_SOCKET="$vnc_socket"
status=0
timeout 150 dbus-run-session -- /usr/bin/python3 "$client" "$quillo" "$scratch" </dev/null || status=$?
if [ "$status" -ne 0 ]; then
    [ "$status" -ne 124 ] || say "the client did not finish within 150 s"
    say "failed; sway said:"
    tail -n 40 "$scratch/sway.log" >&2
    say "wayvnc said:"
    tail -n 40 "$scratch/wayvnc.log" >&2
fi
exit "$status"
