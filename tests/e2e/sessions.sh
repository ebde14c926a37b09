#!/usr/bin/env bash
# The Wine sessions of the end-to-end entries: several sessions of each Wine, side by side, each a
# session of wine-session.sh (its own display, sound device and prefix) in POOL/WINE-N, where WINE
# is wine64 (the 64-bit build under the system's wine64), wine32 (the 32-bit deliverables under
# the private 32-bit Wine) or wine10 (the 64-bit build under Wine 10). ctest hands each entry a
# free session of its Wine: POOL/resources.json, ctest's resource file, lists the sessions as resources
# of the types wine64, wine32 and wine10, beside a budget of the processor, cpus; each entry asks
# for one session and its share of the budget (RESOURCE_GROUPS), and reads which session it got
# from CTEST_RESOURCE_GROUP_0_<WINE>.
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
#   sessions.sh POOL run WINE [--rerun-on-emulator-faults] [--trace CHANNEL] EXE ARGS...
#                   runs EXE in the session ctest handed the entry, or, with no resource file in
#                   use, in the first session, one entry at a time. With --rerun-on-emulator-faults,
#                   an entry that failed with faults of qemu-user in a thread of the emulated Wine
#                   ("Got unexpected trap") while a test failed, or in the test after it, as the
#                   failed test's programs were ended, runs once more in a fresh session, after a
#                   line that says so and counts the faults; any other failure stands
#   sessions.sh POOL sessions
#                   prints the sessions POOL/resources.json lists and the budget, in a few words
# POOL/WINE.options holds the options of wine-session.sh start for WINE's sessions, one a line
# (cmake/e2e.cmake writes it). Every run appends a line to POOL/runs.log: its start and end
# (seconds since the epoch), the session, its exit status and its arguments.
set -uo pipefail
pool=$(mkdir -p "$1" && cd "$1" && pwd) || exit 1
action=$2
shift 2
wine_session=$(cd "$(dirname "$0")" && pwd)/wine-session.sh
resources=$pool/resources.json
wines=(wine64 wine32 wine10)
export TAPWELL_SOUND_CACHE=$pool/sound-plugins

# The ids of WINE's sessions in the resource file, one a line: it is written here, one resource type
# a line.
session_ids() {
    sed -n "s/^ *\"$1\": \[\(.*\)\],\{0,1\}\$/\1/p" "$resources" 2>/dev/null | grep -o '"id": "[a-z0-9_]*"' |
        cut -d'"' -f4
}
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
    mapfile -t ids < <(session_ids "$wine")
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
            # Kept whole or not at all: other clones may be copying from the cache meanwhile. Its
            # files are the first session's, linked as a session's prefix is linked.
            rm -rf "$kept.new.$$" && mkdir -p "$kept.new.$$/e2e" &&
                "$wine_session" linked-copy "$first/wineprefix" "$kept.new.$$/wineprefix" &&
                { [ ! -f "$first/e2e/prefix-wine" ] || cp "$first/e2e/prefix-wine" "$kept.new.$$/e2e/"; } &&
                [ ! -e "$kept" ] && mv -T "$kept.new.$$" "$kept"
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
budget() { sed -n 's/^ *"cpus": \[{"id": "0", "slots": \([0-9]*\)}\],\{0,1\}$/\1/p' "$resources" 2>/dev/null; }

case $action in
plan)
    processors=$(nproc)
    declare -A count=()
    for word in "$@" ${TAPWELL_SESSIONS:-}; do
        case $word in
        wine64=[0-9]* | wine32=[0-9]* | wine10=[0-9]* | cpus=[0-9]*) count[${word%%=*}]=${word#*=} ;;
        *)
            echo "sessions.sh plan: $word is not WINE=N or cpus=SLOTS" >&2
            exit 2
            ;;
        esac
    done
    : "${count[wine64]:=1}" "${count[wine32]:=1}" "${count[wine10]:=1}" "${count[cpus]:=$((10 * processors))}"
    {
        echo '{"version": {"major": 1, "minor": 0}, "local": [{'
        for wine in "${wines[@]}"; do
            ids=()
            for n in $(seq "${count[$wine]}"); do ids+=("{\"id\": \"$n\"}"); done
            (IFS=,; echo "  \"$wine\": [${ids[*]}],") | sed 's/},{/}, {/g'
        done
        echo "  \"cpus\": [{\"id\": \"0\", \"slots\": ${count[cpus]}}]"
        echo '}]}'
    } >"$resources.new" && mv "$resources.new" "$resources"
    "$0" "$pool" sessions
    ;;
sessions)
    words=()
    for wine in "${wines[@]}"; do
        n=$(session_ids $wine | wc -l)
        [ "$n" -eq 0 ] || words+=("$n $wine")
    done
    (IFS=,; echo "${words[*]// / }" | sed 's/,/, /g'; ) | tr -d '\n'
    echo " sessions, a budget of $(budget) cpu slots"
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
    wine=$1
    mapfile -t ids < <(session_ids "$wine")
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
    wine=$1
    shift
    rerun=no
    if [ "${1:-}" = --rerun-on-emulator-faults ]; then
        rerun=yes
        shift
    fi
    allotted=CTEST_RESOURCE_GROUP_0_${wine^^}
    began=$(date +%s.%3N)
    if [ -n "${CTEST_RESOURCE_GROUP_COUNT:-}" ]; then
        id=$(echo "${!allotted:-}" | sed -n 's/^id:\([a-z0-9_]*\),slots:.*/\1/p')
        if [ -z "$id" ]; then
            echo "ctest handed this entry no $wine session: its RESOURCE_GROUPS must ask for $wine:1" >&2
            exit 1
        fi
        folder=$pool/$wine-$id
    else
        # Without a resource file, ctest may start entries of one Wine together: they take turns.
        id=$(session_ids "$wine" | head -n 1)
        folder=$pool/$wine-$id
        exec 9>"$folder/e2e/turn"
        flock 9
    fi
    log_run() { echo "$began $(date +%s.%3N) $wine-$id $status $*" >>"$pool/runs.log"; }
    if [ $rerun = no ]; then
        "$wine_session" run "$folder" "$@"
        status=$?
        log_run "$@"
        exit $status
    fi
    output=$folder/e2e/first-run.txt
    "$wine_session" run "$folder" "$@" 2>&1 | tee "$output"
    status=${PIPESTATUS[0]}
    # Only faults that came while a test failed, or as its programs were ended after it, tell of that
    # failure: a program that hung in Wine's sound code is ended by the driver, and its threads
    # fault as they go while the next test runs. A young program's exit faults now and then in a
    # test that passes, which tells nothing of another test's failure.
    faults=$(awk '
        /^\[ RUN      \] / { open = 1; within = 0; next }
        /:err:seh:segv_handler Got unexpected trap/ { if (after) ++faults; else within += open; next }
        /^\[       OK \] / { open = 0; after = 0; next }
        /^\[  FAILED  \] .*\([0-9]+ ms\)$/ { faults += within; within = 0; open = 0; after = 1; next }
        END { print faults + within * open }' "$output")
    if [ "$status" -eq 0 ] || [ "$faults" -eq 0 ]; then
        log_run "$@"
        exit "$status"
    fi
    log_run "$@"
    echo "== run again in a fresh session: the first run failed (exit status $status) and the emulator faulted in a thread of Wine $faults times (\"Got unexpected trap\") while a test failed or as its programs were ended"
    "$wine_session" stop "$folder" >/dev/null
    mapfile -t options <"$pool/$wine.options"
    "$wine_session" start "$folder" "${options[@]}" >/dev/null || exit "$status"
    began=$(date +%s.%3N)
    "$wine_session" run "$folder" "$@"
    status=$?
    log_run "$@"
    exit $status
    ;;
*)
    echo "usage: $0 POOL plan|prefixes|start|stop|run|sessions ..." >&2
    exit 2
    ;;
esac
