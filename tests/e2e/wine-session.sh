#!/usr/bin/env bash
# A Wine session: a display, a sound device and a Wine prefix, kept in a session folder, for the
# end-to-end tests, the benchmark and tools/run alike.
#   wine-session.sh start SESSION [--wine WINE64] [--programs DIR] [--wine10] [--own-display]
#                                 [--own-sound] [--artifacts DIR] [--prefix-from OTHER] [--prefix-only]
#                           start a private Xvfb and sound device (sound-session.sh), make the
#                           prefix if it is missing, and write the session file SESSION/e2e/session
#                           that the other commands read; the programs are those in DIR (default
#                           SESSION), run by the loader WINE64 (default the system's wine64; the
#                           private one of tools/wine32 also runs 32-bit programs); with --wine10,
#                           every Wine command runs in the trixie root of tools/wine10, with its
#                           Wine 10 (Xvfb and the sound server stay outside). --own-display uses
#                           $DISPLAY where there is one, and --own-sound the user's sound server
#                           where it answers, in place of private ones. The tests leave what shows
#                           their work in the --artifacts DIR (default SESSION/artifacts). With
#                           --prefix-from, a missing prefix is a copy of the session OTHER's, of the
#                           same Wine and at rest, its files hard links to OTHER's where they can
#                           be. The prefix's wineserver is stopped at the end, so that the prefix
#                           rests until the first run. With --prefix-only, the
#                           session is stopped again once its prefix is ready, and needs neither
#                           the programs nor a sound device: what takes a new session longest can
#                           be done before the programs are built
#   wine-session.sh run SESSION [--trace CHANNEL] EXE ARGS...
#                           run a Windows program there, with the variables of the session file:
#                           tests/e2e/driver/session.h lists those the driver reads; --trace sends
#                           Wine's trace of CHANNEL (gdi) to a file that TAPWELL_TRACE names, and
#                           TAPWELL_TRACE_CHANNEL names the channel
#   wine-session.sh stop SESSION
#                           stop the prefix's wineserver, the sound device and the Xvfb; fail
#                           where Wine wrote in place a file that the prefix shares with others
#   wine-session.sh path DIR
#                           print DIR as Wine names it, a Windows path on the Z: drive
#   wine-session.sh linked-copy FROM TO
#                           make TO a copy of the Wine prefix FROM that shares its files with FROM
#                           but for those Wine rewrites (linked_copy below)
set -euo pipefail
usage() {
    echo "usage: $0 start|run|stop SESSION ... | path DIR | linked-copy FROM TO" >&2
    exit 2
}
action=${1:-}
tools=$(cd "$(dirname "$0")/../../tools" && pwd)

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# linked_copy FROM TO: a copy of the prefix FROM whose files are hard links to FROM's, but for the
# registry and the update stamp, which are copied: Wine's server writes a registry file that has
# other links in place, and one without anew, through a file of its own renamed. Elsewhere Wine
# only reads the files of a prefix at rest and of its own version, and writes new ones, so
# sessions share 0.7-1.3 GB apiece; stop checks it. Where links cannot be made (another file
# system), a plain copy.
linked_copy() {
    local file
    if cp -al "$1" "$2" 2>/dev/null; then
        for file in system.reg user.reg userdef.reg .update-timestamp; do
            [ ! -e "$1/$file" ] || cp --remove-destination -p "$1/$file" "$2/$file" || return 1
        done
    else
        rm -rf "$2"
        cp -a "$1" "$2"
    fi
}
if [ "$action" = path ]; then
    [ $# -eq 2 ] || usage
    folder=$(cd "$2" && pwd)
    windows_path "$folder"
    exit 0
fi
if [ "$action" = linked-copy ]; then
    [ $# -eq 3 ] || usage
    linked_copy "$2" "$3"
    exit
fi
case $action in
start | run | stop) [ $# -ge 2 ] || usage ;;
*) usage ;;
esac

mkdir -p "$2"
session=$(cd "$2" && pwd)
shift 2
state=$session/e2e
file=$state/session
export WINEPREFIX=$session/wineprefix
export WINEDLLOVERRIDES="mscoree,mshtml="
# Quiet but for the faults of Wine's own threads: qemu-user's under the emulated Wine ("Got
# unexpected trap"), which tools/test counts, and any exception that nothing handled.
export WINEDEBUG=-all,err+seh
. "$(dirname "$0")/sound-session.sh"

# What runs a Wine command: nothing for the machine's own Wine; for Wine 10, tools/wine10-exec,
# which sees the session and the programs' folder and keeps HOME in the session.
in_root=()
# Ends the prefix's Wine processes, if any run: wineserver -k fails where none does.
end_wine() { "${in_root[@]}" /usr/lib/wine/wineserver64 -k 2>/dev/null || true; }
enter_root() {
    # Only what exists can be bound: the tests make the artefacts' folder, but only once they run.
    mkdir -p "${artifacts:-$session}"
    in_root=("$tools/wine10-exec" --home "$session/home" --bind "$session" --bind "$1" --bind "${artifacts:-$session}")
    # The sound server's socket lies in a short folder of its own, outside the session.
    [ ! -s "$state/sound/runtime" ] || in_root+=(--bind "$(cat "$state/sound/runtime")")
}
# link_prefix FROM TO: linked_copy, but for a prefix of another version of the session's Wine (its
# stamp is not the time of the Wine's wine.inf), which is brought up to date as it starts, its
# files written in place, and so is copied whole.
link_prefix() {
    local inf=$root$(dirname "$wine")/../../share/wine/wine.inf
    # Wine ends the stamp with a carriage return.
    if [ "$(tr -d '\r\n' <"$1/.update-timestamp" 2>/dev/null)" = "$(stat -c %Y "$inf" 2>/dev/null)" ]; then
        linked_copy "$1" "$2"
    else
        rm -rf "$2"
        cp -a "$1" "$2"
    fi
}
# linked_files PREFIX: each file that shares its data with another prefix, as inode, size, time
# of its last change and path. A file written in place keeps its inode, and changes the others.
# find fails on a file that Wine renamed away as it looked, which shares nothing; the order is
# the same whatever the locale of the start and of the stop.
linked_files() {
    { find "$1" -type f -links +1 -printf '%i %s %T@ %P\n' 2>/dev/null || true; } | LC_ALL=C sort
}

# The session file: what run and stop need, and every variable a program of the session reads.
write_session() {
    {
        printf 'wine=%q\nprograms=%q\nartifacts=%q\nwine10=%q\nxvfb_pid=%q\n' "$wine" "$programs" "$artifacts" \
            "$([ -n "$root" ] && echo yes || echo no)" "$xvfb_pid"
        printf 'export DISPLAY=%q\n' "$DISPLAY"
        printf 'export TAPWELL_DIR=%q\n' "$(windows_path "$programs")"
        printf 'export TAPWELL_ARTIFACTS=%q\n' "$(windows_path "$artifacts")"
        sound_exports "$state"
    } >"$file"
}
read_session() {
    if [ ! -f "$file" ]; then
        echo "the session in $session was not started" >&2
        exit 1
    fi
    . "$file"
    [ "$wine10" = no ] || enter_root "$programs"
}

case $action in
start)
    wine=/usr/lib/wine/wine64
    programs=$session
    root=""
    own_display=no
    own_sound=no
    artifacts=$session/artifacts
    prefix_from=""
    prefix_only=no
    while [ $# -gt 0 ]; do
        case $1 in
        --wine | --programs | --artifacts | --prefix-from)
            if [ $# -lt 2 ]; then
                echo "wine-session.sh start: $1 needs a value" >&2
                exit 2
            fi
            ;;
        esac
        case $1 in
        --wine10) root=$("$tools/wine10" --ready) || exit $? ;;
        --own-display) own_display=yes ;;
        --own-sound) own_sound=yes ;;
        --wine) wine=$2; shift ;;
        --programs) programs=$(cd "$2" 2>/dev/null && pwd) || programs=$2; shift ;;
        --artifacts) artifacts=$(mkdir -p "$2" && cd "$2" && pwd) || artifacts=$2; shift ;;
        --prefix-from) prefix_from=$2; shift ;;
        --prefix-only) prefix_only=yes ;;
        *)
            echo "wine-session.sh start: $1 is no option of start" >&2
            exit 2
            ;;
        esac
        shift
    done
    if [ ! -x "$root$wine" ]; then
        echo "no Wine loader at $wine: the 32-bit Wine is prepared by tools/wine32 (tools/setup runs it)" >&2
        exit 1
    fi
    if [ $prefix_only = no ] && [ ! -f "$programs/tapwell.exe" ]; then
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
    if [ -n "$prefix_from" ] && [ ! -f "$WINEPREFIX/system.reg" ] && [ -f "$prefix_from/wineprefix/system.reg" ] &&
        [ "$(cat "$prefix_from/e2e/prefix-wine" 2>/dev/null || echo "Wine 8")" = "$wanted" ]; then
        rm -rf "$WINEPREFIX" "$WINEPREFIX.copy"
        if link_prefix "$prefix_from/wineprefix" "$WINEPREFIX.copy" && mv "$WINEPREFIX.copy" "$WINEPREFIX"; then
            echo "copied the Wine prefix of $prefix_from"
            if [ -n "$root" ]; then echo "$wanted" >"$state/prefix-wine"; else rm -f "$state/prefix-wine"; fi
        fi
    fi
    # A run stopped short of its stop left this session's Xvfb running: it goes first, whatever
    # its stop finds.
    [ ! -f "$file" ] || "$0" stop "$session" >/dev/null 2>&1 || true
    [ -z "$root" ] || enter_root "$programs"
    xvfb_pid=""
    if [ $own_display = no ] || [ -z "${DISPLAY:-}" ]; then
        # Xvfb picks a free display itself, so sessions started at the same moment cannot collide.
        # The number of this session's last Xvfb goes first: the wait below could read it before
        # the new Xvfb's redirection empties the file, and that display may be another session's now.
        rm -f "$state/display-number"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/display-number" >"$state/xvfb.log" 2>&1 &
        xvfb_pid=$!
        # A dozen sessions starting at once on a busy machine have kept an Xvfb from answering
        # for more than ten seconds: it has a minute, while it runs, to write a whole number.
        number=""
        for _ in $(seq 600); do
            number=$(cat "$state/display-number" 2>/dev/null) || number=""
            [[ ! "$number" =~ ^[0-9]+$ ]] || break
            kill -0 $xvfb_pid 2>/dev/null || break
            sleep 0.1
        done
        if [[ ! "$number" =~ ^[0-9]+$ ]]; then
            echo "Xvfb did not start:" >&2
            cat "$state/xvfb.log" >&2
            kill $xvfb_pid 2>/dev/null || true
            exit 1
        fi
        export DISPLAY=:$number
        echo "started Xvfb on $DISPLAY"
    fi
    sound_none "$state" "the session is being started"
    write_session  # from here on, stop ends what start began
    if [ $prefix_only = yes ]; then
        # Which plugins load, the slow part of a sound device's start, can be found now as well;
        # plugins that do not load are said when a session starts with sound.
        if [ -z "$root" ] && [ -n "${TAPWELL_SOUND_CACHE:-}" ]; then
            sound_plugins "$wine" "$state/sound/loadable" >/dev/null || true
        fi
        sound_none "$state" "only the prefix is being made"
    elif [ $own_sound = no ] || ! sound_root=$root sound_own "$state" "$wine"; then
        # A session whose sound device did not start goes on without one, and says why.
        sound_root=$root sound_start "$state" "$wine" "$programs" || true
    fi
    sound_said "$state"
    [ -z "$root" ] || enter_root "$programs"
    write_session
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "making the Wine prefix $WINEPREFIX with $wine"
        if ! "${in_root[@]}" "$wine" wineboot -i >"$state/wineboot.log" 2>&1; then
            tail -n 20 "$state/wineboot.log" >&2
            rm -rf "$WINEPREFIX"
            "$0" stop "$session" >/dev/null
            exit 1
        fi
        if [ -n "$root" ]; then echo "$wanted" >"$state/prefix-wine"; else rm -f "$state/prefix-wine"; fi
    fi
    # The settings below are the prefix's looks, not its working: a session whose Wine refused one
    # still runs, and the checks of frames and faces say what they see.
    if [ -n "$xvfb_pid" ]; then
        # With no window manager, Wine draws the frames itself, as Windows would.
        for value in Managed Decorated; do
            "${in_root[@]}" "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v $value /d N /f >/dev/null 2>&1 || true
        done
    fi
    "${in_root[@]}" "$tools/wine-fonts" "$wine" >/dev/null 2>&1 || true
    end_wine
    linked_files "$WINEPREFIX" >"$state/linked-files"
    write_session
    [ $prefix_only = no ] || "$0" stop "$session" >/dev/null
    echo "Wine prefix ready"
    ;;
run)
    read_session
    # Whatever an earlier run left in the prefix, a program that outlived a killed driver above
    # all, would see this run's key presses too: start from an empty prefix and leave one.
    program=${1:-}
    [ "$program" != --trace ] || program=${3:-}
    if [ "$wine10" = yes ] && [ -f "$program" ]; then
        in_root+=(--bind "$(cd "$(dirname "$program")" && pwd)")
    fi
    end_wine
    # Nothing in the trap may fail: a failure there would become the run's exit status.
    trap 'end_wine; sound_end_recordings "$state" || true' EXIT
    if [ "${1:-}" = --trace ]; then
        if [ $# -lt 3 ]; then
            echo "wine-session.sh run: --trace needs a channel and a program" >&2
            exit 2
        fi
        channel=$2
        shift 2
        trace=$state/$channel-trace-$$.txt
        export TAPWELL_TRACE=$(windows_path "$trace")
        export TAPWELL_TRACE_CHANNEL=$channel
        # The trace takes the program's standard error too: the emulator's faults in it are passed
        # on as they come, so that they show in the run's output as an untraced run's do.
        : >"$trace"
        WINEDEBUG=+$channel "${in_root[@]}" "$wine" "$@" 2>"$trace" &
        driver=$!
        # grep fails where the trace held no fault: no failure of the run's.
        { tail -n +1 -F --pid=$driver "$trace" 2>/dev/null | grep --line-buffered ':err:seh:' >&2 || true; } &
        status=0
        wait $driver || status=$?
        wait
        # A trace can run to tens of megabytes: it is kept only to look into a failure.
        if [ $status -eq 0 ]; then
            rm -f "$trace"
        else
            { grep -v '^[0-9a-f]*:trace:' "$trace" || true; } | tail -n 20
        fi
        exit $status
    fi
    status=0
    "${in_root[@]}" "$wine" "$@" || status=$?
    exit $status
    ;;
stop)
    [ -f "$file" ] || exit 0
    read_session
    end_wine
    sound_stop "$state"
    # It may have ended since it was looked at.
    if [ -n "$xvfb_pid" ] && grep -q Xvfb "/proc/$xvfb_pid/cmdline" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$file"
    # The prefix's files shared with other sessions, held to what they were at the start: one that
    # Wine wrote in place would have changed them all.
    written=""
    if [ -f "$state/linked-files" ]; then
        written=$(LC_ALL=C comm -13 "$state/linked-files" <(linked_files "$WINEPREFIX") |
            awk 'NR == FNR { shared[$1] = 1; next } $1 in shared { print $4 }' "$state/linked-files" -)
    fi
    echo "Wine session stopped"
    if [ -n "$written" ]; then
        echo "Wine wrote $(wc -l <<<"$written") files of the prefix in place, which it shares with other sessions:" \
            "$(head -n 5 <<<"$written" | paste -sd' ')" >&2
        exit 1
    fi
    ;;
esac
