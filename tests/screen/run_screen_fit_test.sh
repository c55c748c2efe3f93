#!/bin/sh
# Starts the program on small virtual screens and checks that the whole window
# lands inside each: 1366 x 768 at 100 %, and 1920 x 1080 at 150 % (a
# laptop's 1280 x 720 logical pixels). Without a window manager the window's
# frame is the window itself.
#   run_screen_fit_test.sh QUILLO SCRATCH_FOLDER
set -eu

quillo=$1
scratch=$2

missing=""
command -v Xvfb >/dev/null 2>&1 || missing="$missing xvfb (Xvfb)"
command -v xdotool >/dev/null 2>&1 || missing="$missing xdotool"
if [ -n "$missing" ]; then
    echo "screen-fit test: missing:$missing. Install them with 'make deps' (Debian packages)." >&2
    exit 1
fi

. "$(dirname "$0")/../start_xvfb.sh"
scratch_environment "$scratch"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || :
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || :
}
trap cleanup EXIT

failed=0
# screen width, height, Qt scale factor, a saved zoom (empty: none)
check() {
    width=$1 height=$2 scale=$3 saved=$4
    case_name="${width}x${height} at scale $scale${saved:+, zoom $saved kept}"
    rm -rf "$XDG_CONFIG_HOME"
    if [ -n "$saved" ]; then
        mkdir -p "$XDG_CONFIG_HOME/quillo"
        printf '[View]\nZoom=%s\n' "$saved" >"$XDG_CONFIG_HOME/quillo/quillo.conf"
    fi
    start_xvfb "screen-fit test" "${width}x${height}x24" "$scratch"
    QT_SCALE_FACTOR=$scale "$quillo" --simulate="$scratch/keyboard.log" </dev/null >"$scratch/app.log" 2>&1 &
    app_pid=$!
    if ! window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillo$' | head -n 1) || [ -z "$window" ]; then
        echo "screen-fit test ($case_name): no window appeared; the program said:" >&2
        cat "$scratch/app.log" >&2
        exit 1
    fi
    sleep 0.5
    if [ "${zoom_in:-0}" -gt 0 ]; then
        # Zoom In pressed again and again, as a user would: the window grows
        # only as far as the screen has room.
        xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
        i=0
        while [ "$i" -lt "$zoom_in" ]; do
            xdotool key --window "$window" ctrl+equal
            sleep 0.2
            i=$((i + 1))
        done
        sleep 0.5
        case_name="$case_name, Zoom In pressed $zoom_in times"
    fi
    eval "$(xdotool getwindowgeometry --shell "$window")"
    right=$((X + WIDTH))
    bottom=$((Y + HEIGHT))
    if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ "$right" -gt "$width" ] || [ "$bottom" -gt "$height" ]; then
        echo "screen-fit test ($case_name): the window (${WIDTH}x${HEIGHT} at $X,$Y) leaves the screen" >&2
        failed=1
    else
        echo "screen-fit test ($case_name): ${WIDTH}x${HEIGHT} at $X,$Y, inside"
    fi
    kill "$app_pid" 2>/dev/null || :
    wait "$app_pid" 2>/dev/null || :
    app_pid=""
    kill "$xvfb_pid" 2>/dev/null || :
    wait "$xvfb_pid" 2>/dev/null || :
    xvfb_pid=""
}

check 1366 768 1 ""
check 1920 1080 1.5 ""
# Scaled desktops on the common screens: the fitting zoom goes below 70 %.
check 1366 768 1.5 ""
check 1920 1080 2 ""
# A zoom kept from a larger screen gives way to the screen's size.
check 1366 768 1 1.5
zoom_in=12 check 1280 1024 1 ""
exit "$failed"
