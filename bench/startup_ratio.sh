#!/usr/bin/env bash
# bench/startup_ratio.sh PROGRAM [ARGS...]: how long PROGRAM takes from exec to a fully painted
# first window, against a bare Qt dialog (baseline_dialog.cpp: a dialog of Quillo's window size
# with five radio buttons and a label), on one private Xvfb, in alternating pairs. firstpaint
# (firstpaint.c) times each run: exec to the last X DAMAGE event on the first top-level window
# before 250 ms of quiet, so everything the user sees painted counts, and work moved to just after
# the first frame counts too.
#
# Prints "ratio R (q ms / b ms, N pairs)": R is the median of the pairwise ratios, the times are
# medians. PAIRS (default 21) sets the number of pairs; one run varies by 12-19 ms, so use 61 or
# more to tell changes of a few milliseconds apart. It first builds firstpaint and
# baseline_dialog in the build folder BUILD (default build/ at the top of the sources), which
# must be configured; Xvfb and python3 must be installed (make deps). From the top:
#   PAIRS=61 bench/startup_ratio.sh build/app/quillo --simulate
set -u
if [ $# -lt 1 ]; then
    echo "usage: [PAIRS=N] [BUILD=FOLDER] $0 PROGRAM [ARGS...]" >&2
    exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
pairs=${PAIRS:-21}
work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

if ! cmake --build "$build" -j2 --target firstpaint baseline_dialog >"$work/build.log" 2>&1; then
    echo "$0: could not build firstpaint and baseline_dialog in $build:" >&2
    cat "$work/build.log" >&2
    exit 2
fi
firstpaint=$build/bench/firstpaint baseline=$build/bench/baseline_dialog

# Xvfb picks a free display number and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; then
    echo "$0: the virtual X server did not start; it said:" >&2
    cat "$work/xvfb.log" >&2
    exit 2
fi
# The window must come to this server: no Wayland, no other Qt platform.
unset WAYLAND_DISPLAY QT_QPA_PLATFORM XAUTHORITY
export DISPLAY=":$(cat "$work/display")" XDG_STATE_HOME=$work/state
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

# One line per pair, "q b", the painted times of PROGRAM and of the baseline;
# a run that fails leaves its pair out and says why on stderr at the end.
out=$(for _ in $(seq "$pairs"); do
    b=$("$firstpaint" "$baseline" 2>>"$work/errors" | cut -d' ' -f1)
    q=$("$firstpaint" "$@" 2>>"$work/errors" | cut -d' ' -f1)
    echo "$q $b"
done)
grep '^firstpaint:' "$work/errors" | sort | uniq -c >&2
python3 - "$out" <<'PY'
import sys, statistics as st
rows = [tuple(map(float, l.split())) for l in sys.argv[1].splitlines() if len(l.split()) == 2]
if len(rows) < 5: print("ratio nan (too few runs)"); sys.exit(1)
r = st.median(q / b for q, b in rows)
print(f"ratio {r:.2f} ({st.median(q for q, _ in rows):.0f} ms / {st.median(b for _, b in rows):.0f} ms, {len(rows)} pairs)")
PY
