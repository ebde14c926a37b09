#!/usr/bin/env bash
# A private Xvfb display and Wine prefix for the end-to-end tests, kept in a session folder.
#   wine-session.sh start SESSION [--wine WINE64] [--programs DIR] [--wine10]
#                           start Xvfb and a sound device (sound-session.sh), make the prefix if
#                           it is missing; the programs under test are those in DIR (default
#                           SESSION), run by the loader WINE64 (default the system's wine64; the
#                           private one of tools/wine32 also runs 32-bit programs); with --wine10,
#                           every Wine command of the session runs in the trixie root of
#                           tools/wine10, with its Wine 10 (Xvfb and the sound server stay outside)
#   wine-session.sh run SESSION [--trace CHANNEL] EXE ARGS...
#                           run a 64-bit Windows program there, with TAPWELL_DIR naming the
#                           programs' folder and TAPWELL_SOUND_* the sound device's; --trace
#                           sends Wine's trace of CHANNEL (gdi) to a file that TAPWELL_TRACE
#                           names, and TAPWELL_TRACE_CHANNEL names the channel
#   wine-session.sh stop SESSION
#                           stop the prefix's wineserver, the sound device and the Xvfb
set -u
action=$1
mkdir -p "$2"
session=$(cd "$2" && pwd)
shift 2
state=$session/e2e
export WINEPREFIX=$session/wineprefix
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
wine=$(cat "$state/wine" 2>/dev/null || echo /usr/lib/wine/wine64)
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

# What runs a Wine command: empty for the machine's own Wine; for Wine 10, tools/wine10-exec,
# which sees the session and the programs' folder and keeps HOME in the session.
in_root=()
enter_root() { in_root=("$tools/wine10-exec" --home "$session/home" --bind "$session" --bind "$1"); }
[ ! -f "$state/wine10" ] || enter_root "$(cat "$state/programs" 2>/dev/null || echo "$session")"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
. "$(dirname "$0")/sound-session.sh"

case $action in
start)
    wine=/usr/lib/wine/wine64
    programs=$session
    root=""
    while [ $# -gt 0 ]; do
        case $1 in
        --wine10)
            root=$("$tools/wine10" --ready) || exit $?
            shift
            continue
            ;;
        --wine) wine=$2 ;;
        --programs) programs=$(cd "$2" 2>/dev/null && pwd) || programs=$2 ;;
        esac
        shift 2
    done
    if [ ! -x "$root$wine" ]; then
        echo "no Wine loader at $wine: the 32-bit Wine is prepared by tools/wine32 (tools/setup runs it)" >&2
        exit 1
    fi
    if [ ! -f "$programs/tapwell.exe" ]; then
        echo "no $programs/tapwell.exe: build the programs first" >&2
        exit 1
    fi
    mkdir -p "$state"
    # Wine 10 upgrades a Wine 8 prefix in place, and Wine 8 cannot use it after that.
    made_by=$(cat "$state/prefix-wine" 2>/dev/null || echo "Wine 8")
    wanted=$([ -n "$root" ] && echo "Wine 10" || echo "Wine 8")
    if [ -f "$WINEPREFIX/system.reg" ] && [ "$made_by" != "$wanted" ]; then
        echo "the Wine prefix $WINEPREFIX is $made_by's: a $wanted session needs a session folder of its own" >&2
        exit 1
    fi
    rm -f "$state/wine10"
    if [ -n "$root" ]; then
        touch "$state/wine10"
        enter_root "$programs"
    fi
    # A run stopped short of its cleanup left this session's Xvfb running: it goes first.
    if [ -f "$state/xvfb.pid" ] && grep -q Xvfb "/proc/$(cat "$state/xvfb.pid")/cmdline" 2>/dev/null; then
        kill "$(cat "$state/xvfb.pid")"
    fi
    echo "$wine" >"$state/wine"
    echo "$programs" >"$state/programs"
    # Xvfb picks a free display itself, so sessions started at the same moment cannot collide.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/display-number" >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 100); do [ -s "$state/display-number" ] && break; sleep 0.1; done
    if [ ! -s "$state/display-number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$state/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=:$(cat "$state/display-number")
    echo "$DISPLAY" >"$state/display"
    echo "started Xvfb on $DISPLAY"
    if [ -n "$root" ]; then
        # Wine 10 hangs in MCI's "stop" of a clip that is still playing, which every click that
        # restarts another does: a bare program sending the click's four strings shows it.
        sound_none "$state" "Wine 10's MCI hangs when it stops a clip that still plays"
    else
        sound_start "$state" "$wine" "$programs"
    fi
    if [ -s "$state/sound/server" ]; then
        echo "started a sound device: $(cat "$state/sound/server")"
    else
        echo "no sound device, so the click is silent: $(cat "$state/sound/missing")"
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "making the Wine prefix $WINEPREFIX with $wine"
        if ! "${in_root[@]}" "$wine" wineboot -i >"$state/wineboot.log" 2>&1; then
            tail -n 20 "$state/wineboot.log" >&2
            rm -rf "$WINEPREFIX"
            exit 1
        fi
        if [ -n "$root" ]; then echo "$wanted" >"$state/prefix-wine"; else rm -f "$state/prefix-wine"; fi
    fi
    # With no window manager, Wine draws the frames itself, as Windows would.
    for value in Managed Decorated; do
        "${in_root[@]}" "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v $value /d N /f >/dev/null 2>&1
    done
    "${in_root[@]}" "$tools/wine-fonts" "$wine" >/dev/null 2>&1
    echo "Wine prefix ready"
    ;;
run)
    if [ ! -f "$state/display" ]; then
        echo "the session in $session was not started" >&2
        exit 1
    fi
    # Whatever an earlier run left in the prefix, a program that outlived a killed driver above
    # all, would see this run's key presses too: start from an empty prefix and leave one.
    program=${1:-}
    [ "$program" != --trace ] || program=${3:-}
    if [ ${#in_root[@]} -gt 0 ] && [ -f "$program" ]; then
        in_root+=(--bind "$(cd "$(dirname "$program")" && pwd)")
    fi
    "${in_root[@]}" /usr/lib/wine/wineserver64 -k 2>/dev/null
    trap '"${in_root[@]}" /usr/lib/wine/wineserver64 -k 2>/dev/null; sound_end_recordings "$state"' EXIT
    export DISPLAY=$(cat "$state/display")
    export TAPWELL_DIR=$(windows_path "$(cat "$state/programs")")
    export TAPWELL_ARTIFACTS=$(windows_path "$session/artifacts")
    sound_environment "$state"
    if [ "${1:-}" = --trace ]; then
        channel=$2
        shift 2
        trace=$state/$channel-trace-$$.txt
        export TAPWELL_TRACE=$(windows_path "$trace")
        export TAPWELL_TRACE_CHANNEL=$channel
        WINEDEBUG=+$channel "${in_root[@]}" "$wine" "$@" 2>"$trace"
        status=$?
        # A trace can run to tens of megabytes: it is kept only to look into a failure.
        if [ $status -eq 0 ]; then
            rm -f "$trace"
        else
            grep -v '^[0-9a-f]*:trace:' "$trace" | tail -n 20
        fi
        exit $status
    fi
    "${in_root[@]}" "$wine" "$@"
    exit $?
    ;;
stop)
    "${in_root[@]}" /usr/lib/wine/wineserver64 -k 2>/dev/null
    sound_stop "$state"
    if [ -f "$state/xvfb.pid" ]; then
        kill "$(cat "$state/xvfb.pid")" 2>/dev/null
        rm -f "$state/xvfb.pid" "$state/display"
    fi
    echo "Wine session stopped"
    ;;
*)
    echo "usage: $0 start|run|stop SESSION ..." >&2
    exit 2
    ;;
esac
