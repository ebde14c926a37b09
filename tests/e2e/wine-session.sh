#!/usr/bin/env bash
# A private Xvfb display and Wine prefix for the end-to-end tests.
#   wine-session.sh start BUILD_DIR          start Xvfb, make the prefix if it is missing
#   wine-session.sh run BUILD_DIR [--trace CHANNEL] EXE ARGS...
#                                            run a 64-bit Windows program there; --trace sends
#                                            Wine's trace of CHANNEL (mci, gdi) to a file that
#                                            TAPWELL_TRACE names
#   wine-session.sh stop BUILD_DIR           stop the prefix's wineserver and the Xvfb
set -u
action=$1
build=$(cd "$2" && pwd)
shift 2
state=$build/e2e
wine=/usr/lib/wine/wine64
export WINEPREFIX=$build/wineprefix
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

case $action in
start)
    mkdir -p "$state"
    for n in $(seq 90 190); do
        [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break
    done
    echo "starting Xvfb on :$n"
    Xvfb :$n -screen 0 1024x768x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    echo ":$n" >"$state/display"
    for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
    export DISPLAY=:$n
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "making the Wine prefix $WINEPREFIX"
        "$wine" wineboot -i >"$state/wineboot.log" 2>&1
    fi
    # With no window manager, Wine draws the frames itself, as Windows would.
    for value in Managed Decorated; do
        "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v $value /d N /f >/dev/null 2>&1
    done
    "$(dirname "$0")/../../tools/wine-fonts" "$wine" >/dev/null 2>&1
    echo "Wine prefix ready"
    ;;
run)
    # Whatever an earlier run left in the prefix, a program that outlived a killed driver above
    # all, would see this run's key presses too: start from an empty prefix and leave one.
    /usr/lib/wine/wineserver64 -k 2>/dev/null
    trap '/usr/lib/wine/wineserver64 -k 2>/dev/null' EXIT
    export DISPLAY=$(cat "$state/display")
    export TAPWELL_DIR=$(windows_path "$build")
    if [ "${1:-}" = --trace ]; then
        channel=$2
        shift 2
        trace=$state/$channel-trace-$$.txt
        export TAPWELL_TRACE=$(windows_path "$trace")
        WINEDEBUG=+$channel "$wine" "$@" 2>"$trace"
        status=$?
        [ $status -eq 0 ] || grep -v '^[0-9a-f]*:trace:' "$trace" | tail -n 20
        exit $status
    fi
    "$wine" "$@"
    exit $?
    ;;
stop)
    /usr/lib/wine/wineserver64 -k 2>/dev/null
    if [ -f "$state/xvfb.pid" ]; then
        kill "$(cat "$state/xvfb.pid")" 2>/dev/null
        rm -f "$state/xvfb.pid"
    fi
    echo "Wine session stopped"
    ;;
*)
    echo "usage: $0 start|run|stop BUILD_DIR ..." >&2
    exit 2
    ;;
esac
