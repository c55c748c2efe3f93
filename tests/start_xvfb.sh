# Sourced by the tests that run the window under a virtual X server.
#   scratch_environment SCRATCH_FOLDER
# Empties the folder and keeps the program's home, runtime, state and
# settings folders in it, away from the user's own.
scratch_environment() {
    rm -rf "$1"
    mkdir -p "$1"
    export HOME="$1"
    export XDG_RUNTIME_DIR="$1/runtime"
    export XDG_STATE_HOME="$1/state"
    export XDG_CONFIG_HOME="$1/config"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

#   start_xvfb TEST_NAME SCREEN SCRATCH_FOLDER   (SCREEN: 1280x1024x24)
# Starts Xvfb, sets xvfb_pid and exports DISPLAY once the server accepts
# connections. Xvfb picks a display number whose sockets are all free and
# writes it once it accepts connections (-displayfd); a guessed number
# (xvfb-run -a looks only at lock files) can meet another server's abstract
# socket. -noreset: the AT-SPI bus launcher connects to the display and leaves
# again, and the reset that follows the last client's leaving refuses
# connections for a moment, which the program, starting just then, met as
# "could not connect to display".
start_xvfb() {
    : >"$3/display"
    Xvfb -displayfd 3 -noreset -screen 0 "$2" -nolisten tcp 3>"$3/display" 2>"$3/xvfb.log" &
    xvfb_pid=$!
    _waited=0
    until grep -q '^[0-9][0-9]*$' "$3/display" 2>/dev/null; do
        if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$_waited" -ge 300 ]; then
            echo "$1: the virtual X server did not start; it said:" >&2
            cat "$3/xvfb.log" >&2
            exit 1
        fi
        sleep 0.1
        _waited=$((_waited + 1))
    done
    export DISPLAY=":$(cat "$3/display")"
    unset XAUTHORITY
}
