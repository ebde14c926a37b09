#!/usr/bin/env bash
# The Wine sessions of the end-to-end entries: several sessions of each Wine, side by side, each a
# session of wine-session.sh (its own display, sound device and prefix) in POOL/WINE-N, where WINE
# is wine64 (the 64-bit build under the system's wine64), wine32 (the 32-bit deliverables under
# the private 32-bit Wine) or wine10 (the 64-bit build under Wine 10). ctest hands each entry a
# free session of its Wine: POOL/resources.json, ctest's resource file, lists the sessions as resources
# of the types wine64, wine32 and wine10, beside a budget of the processor, cpus; each entry asks
# for one session and its share of the budget (RESOURCE_GROUPS), and reads which session it got
# from CTEST_RESOURCE_GROUP_0_<WINE>. runner.py, beside this script, writes and reads that file,
# runs the entries and keeps what each run tells, and holds the rule of the reruns.
#   sessions.sh POOL plan [WINE=N...] [cpus=SLOTS]
#                   writes POOL/resources.json: N sessions of each WINE (default 1) and a budget of
#                   SLOTS (default ten a processor this process may run on); the words in the
#                   variable TAPWELL_SESSIONS, of the same form, override them. Prints the plan
#   sessions.sh POOL prefixes [WINE...]
#                   makes the prefixes missing from the sessions of each WINE (default every Wine
#                   with sessions), side by side: each Wine's first one with wineboot, the others
#                   as copies of it. Needs no programs, so it can run while they are built
#   sessions.sh POOL start WINE
#                   starts every session of WINE that POOL/resources.json lists, side by side, after
#                   making their missing prefixes
#   sessions.sh POOL stop WINE
#                   stops every session of WINE that is running; fails where Wine wrote in place a
#                   file that a session's prefix shares with others
#   sessions.sh POOL run WINE [--entry NAME] [--rerun-on-emulator-faults] [--trace CHANNEL] EXE ARGS...
#                   runs the driver EXE in the session ctest handed the entry NAME, or, with no
#                   resource file in use, in the first session, one entry at a time; what the run
#                   tells is kept in POOL/results/NAME (default: the session's name). With
#                   --rerun-on-emulator-faults, an entry that failed with faults of qemu-user in a
#                   thread of the emulated Wine ("Got unexpected trap") while a test failed, or in
#                   the test after it, as the failed test's programs were ended, runs once more in
#                   a fresh session, after a line that says so and counts the faults; any other
#                   failure stands (runner.py's rerun_due)
#   sessions.sh POOL sessions
#                   prints the sessions POOL/resources.json lists and the budget, in a few words
# POOL/WINE.options holds the options of wine-session.sh start for WINE's sessions, one a line
# (cmake/e2e.cmake writes it). Every run appends a line to POOL/runs.log, a JSON object: its start
# and end (seconds since the epoch), the session, the entry, its exit status and its arguments.
set -euo pipefail
usage() {
    echo "usage: $0 POOL plan|prefixes|start|stop|run|sessions ..." >&2
    exit 2
}
[ $# -ge 2 ] || usage
pool=$(mkdir -p "$1" && cd "$1" && pwd)
action=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
wine_session=$here/wine-session.sh
runner=$here/runner.py
resources=$pool/resources.json
wines=(wine64 wine32 wine10)
export TAPWELL_SOUND_CACHE=$pool/sound-plugins

# The ids of WINE's sessions in the resource file, one a line.
session_ids() { "$runner" ids "$pool" "$1"; }
# Waits for every process in the caller's pids; fails if any of them failed.
wait_all() {
    local pid status=0
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    return $status
}
# make_prefixes WINE: a new prefix takes 10-20 s of the processor to make (more under emulation),
# a copy a second or two of the disk; so where one is missing, the first session's is copied from
# the one kept in .cache/prefixes, or made alone and then kept there, and the others copy it once
# it is at rest. A Wine that has changed since brings a copied prefix up to date as it starts.
prefix_cache=$(cd "$(dirname "$0")/../.." && pwd)/.cache/prefixes
make_prefixes() {
    local wine=$1 ids options id first kept from missing=() pids=()
    ids=($(session_ids "$wine")) || return 1
    if [ ${#ids[@]} -eq 0 ]; then
        echo "$resources lists no $wine session: run sessions.sh $pool plan" >&2
        return 1
    fi
    mapfile -t options <"$pool/$wine.options" || return 1
    for id in "${ids[@]}"; do
        [ -f "$pool/$wine-$id/wineprefix/system.reg" ] || missing+=("$id")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    first=$pool/$wine-${ids[0]}
    kept=$prefix_cache/$wine
    if [ ! -f "$first/wineprefix/system.reg" ]; then
        from=()
        [ ! -f "$kept/wineprefix/system.reg" ] || from=(--prefix-from "$kept")
        "$wine_session" start "$first" --prefix-only "${from[@]}" "${options[@]}" 2>&1 | sed "s|^|$wine-${ids[0]}: |"
        [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
        if [ ${#from[@]} -eq 0 ]; then
            # Kept whole or not at all: other clones may be copying from the cache meanwhile, and
            # one may keep its own first. Its files are the first session's, linked as a
            # session's prefix is linked.
            rm -rf "$kept.new.$$"
            if mkdir -p "$kept.new.$$/e2e" &&
                "$wine_session" linked-copy "$first/wineprefix" "$kept.new.$$/wineprefix" &&
                { [ ! -f "$first/e2e/prefix-wine" ] || cp "$first/e2e/prefix-wine" "$kept.new.$$/e2e/"; } &&
                [ ! -e "$kept" ]; then
                mv -T "$kept.new.$$" "$kept" || echo "$wine: another clone kept its prefix first"
            fi
            rm -rf "$kept.new.$$"
        fi
    fi
    for id in "${missing[@]}"; do
        [ "$pool/$wine-$id" != "$first" ] || continue
        "$wine_session" start "$pool/$wine-$id" --prefix-only --prefix-from "$first" "${options[@]}" 2>&1 |
            sed "s|^|$wine-$id: |" &
        pids+=($!)
    done
    wait_all
}

case $action in
plan)
    "$runner" plan "$pool" "$@"
    ;;
sessions)
    "$runner" sessions "$pool"
    ;;
prefixes)
    [ $# -gt 0 ] || set -- "${wines[@]}"
    pids=()
    for wine in "$@"; do
        [ -z "$(session_ids "$wine")" ] || make_prefixes "$wine" &
        pids+=($!)
    done
    wait_all
    exit
    ;;
start)
    [ $# -eq 1 ] || usage
    wine=$1
    ids=($(session_ids "$wine"))
    make_prefixes "$wine" || exit 1
    mapfile -t options <"$pool/$wine.options"
    pids=()
    for id in "${ids[@]}"; do
        "$wine_session" start "$pool/$wine-$id" "${options[@]}" 2>&1 | sed "s|^|$wine-$id: |" &
        pids+=($!)
    done
    wait_all
    exit
    ;;
stop)
    [ $# -eq 1 ] || usage
    wine=$1
    pids=()
    for folder in "$pool/$wine"-*; do
        [ -f "$folder/e2e/session" ] || continue
        "$wine_session" stop "$folder" 2>&1 | sed "s|^|${folder##*/}: |" &
        pids+=($!)
    done
    # Fails where a session's prefix shared files that Wine wrote in place (wine-session.sh says which).
    wait_all
    exit
    ;;
run)
    [ $# -gt 0 ] || usage
    wine=$1
    shift
    how=()
    while [ $# -gt 0 ]; do
        case $1 in
        --rerun-on-emulator-faults) how+=("$1") ;;
        --entry | --trace)
            if [ $# -lt 2 ]; then
                echo "sessions.sh run: $1 needs a value" >&2
                exit 2
            fi
            how+=("$1" "$2")
            shift
            ;;
        -*)
            echo "sessions.sh run: $1 is no option of run" >&2
            exit 2
            ;;
        *) break ;;
        esac
        shift
    done
    if [ $# -eq 0 ]; then
        echo "sessions.sh run: no driver to run" >&2
        exit 2
    fi
    allotted=CTEST_RESOURCE_GROUP_0_${wine^^}
    if [ -n "${CTEST_RESOURCE_GROUP_COUNT:-}" ]; then
        id=$(echo "${!allotted:-}" | sed -n 's/^id:\([a-z0-9_]*\),slots:.*/\1/p')
        if [ -z "$id" ]; then
            echo "ctest handed this entry no $wine session: its RESOURCE_GROUPS must ask for $wine:1" >&2
            exit 1
        fi
        folder=$pool/$wine-$id
    else
        # Without a resource file, ctest may start entries of one Wine together: they take turns.
        ids=($(session_ids "$wine"))
        if [ ${#ids[@]} -eq 0 ]; then
            echo "$resources lists no $wine session: run sessions.sh $pool plan" >&2
            exit 1
        fi
        id=${ids[0]}
        folder=$pool/$wine-$id
        exec 9>"$folder/e2e/turn"
        flock 9
    fi
    exec "$runner" run --pool "$pool" --session "$folder" --script "$wine_session" --options "$pool/$wine.options" \
        "${how[@]}" -- "$@"
    ;;
*)
    echo "usage: $0 POOL plan|prefixes|start|stop|run|sessions ..." >&2
    exit 2
    ;;
esac
