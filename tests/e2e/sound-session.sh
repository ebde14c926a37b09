# Sourced by wine-session.sh: a sound device for a Wine session, a private PulseAudio server with
# one null sink, or the user's own server, and the GStreamer plugins that decode the click sound.
# The two always come together: Wine given decoders but no device tries every decoder on each
# failing open (some 0.6 s, 1.4 s under emulation), so a session whose server did not start gets
# neither, and the click fails to open at once, as on a machine without sound.
#   sound_start STATE WINE [PROGRAMS]
#                   starts the server, its state in STATE/sound; WINE is the session's loader (the
#                   private one of tools/wine32 adds the i386 plugins); PROGRAMS/button.mp3 is
#                   decoded for the listening tests
#   sound_own STATE WINE
#                   the user's own server, if one answers, with the plugins for WINE; else fails
#   sound_none STATE WHY
#                   a session without a sound device, for the reason WHY
#   sound_said STATE
#                   says which sound device the session has
#   sound_exports STATE
#                   prints, as lines of a shell, what the session's Wine processes and the
#                   listening tests read; sound_environment exports it here
#   sound_end_recordings STATE
#                   ends the recorders that a run's driver left running
#   sound_stop STATE
#                   ends the server by its process id
#   sound_plugins WINE LINKS
#                   prints the plugin path for the loader WINE, or why there is none; LINKS is
#                   the folder for links to the plugins that load
# windows_path PATH, which prints PATH as Wine names it, comes from the script that sources this;
# sound_root, where it sets it, is the root of tools/wine10 that the session's Wine runs in. It
# runs under that script's set -euo pipefail: a failure of sound_start, sound_own or sound_plugins
# is an answer, which the caller takes as one.

sound_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
sound_sink=tapwell

# Links in LINKS to the plugins of FOLDER that load, as the dynamic loader LOADER (run by RUNNER,
# if any) finds their libraries; prints LINKS. A plugin without its libraries (18 of Debian's i386
# ones here) fails again in every process that starts GStreamer, with a warning each time. Asking
# the loader about each of a hundred plugins takes seconds, ten under emulation, so where
# TAPWELL_SOUND_CACHE names a folder (sessions.sh does), the answer for the same plugins and
# loader is kept there, found once for all the sessions that start together and the runs after.
sound_loadable() {
    local folder=$1 links=$2 loader=$3 plugin key
    local runner=("${@:4}")
    rm -rf "$links"
    mkdir -p "$links"
    loadable_names() {
        for plugin in "$folder"/*.so; do
            "${runner[@]}" "$loader" --list "$plugin" >/dev/null 2>&1 && echo "${plugin##*/}"
        done
    }
    if [ -n "${TAPWELL_SOUND_CACHE:-}" ] && mkdir -p "$TAPWELL_SOUND_CACHE"; then
        key=$TAPWELL_SOUND_CACHE/$({ echo "$loader ${runner[*]}"; ls -l --time-style=+%s "$folder"; } |
            sha1sum | cut -c1-16)
        (
            flock 8
            [ -f "$key.loadable" ] || { loadable_names >"$key.new" && mv "$key.new" "$key.loadable"; }
        ) 8>"$key.lock"
        while read -r plugin; do ln -s "$folder/$plugin" "$links/"; done <"$key.loadable"
    else
        loadable_names | while read -r plugin; do ln -s "$folder/$plugin" "$links/"; done
    fi
    [ -e "$links/libgstmpg123.so" ] || {
        echo "the MP3 decoder of $folder does not load"
        return 1
    }
    echo "$links"
}

sound_plugins() {
    local links=$2 decoders i386_plugins i386_root plugin system=/usr/lib/x86_64-linux-gnu/gstreamer-1.0
    local amd64_loader=/lib64/ld-linux-x86-64.so.2
    # Wine 10 runs in the root of tools/wine10, which installs its own decoders with all they
    # need: the path is the root's own folder, as Wine sees it there.
    if [ -n "${sound_root:-}" ]; then
        [ -f "$sound_root$system/libgstmpg123.so" ] || {
            echo "no GStreamer MP3 decoder in the Wine 10 root $sound_root (tools/wine10 installs it)"
            return 1
        }
        echo "$system"
        return 0
    fi
    decoders=$("$sound_repo/tools/decoders" --path)
    [ -f "$decoders/libgstmpg123.so" ] || {
        echo "no GStreamer plugins for the 64-bit Wine in $decoders (tools/decoders prepares them)"
        return 1
    }
    # The system's folder holds GStreamer's core elements, which decodebin needs.
    local path
    path=$(sound_loadable "$decoders" "$links/amd64" "$amd64_loader") || { echo "$path"; return 1; }
    path=$path:$system
    if [ "$1" != /usr/lib/wine/wine64 ]; then
        # The private loader of tools/wine32: qemu's -L hides the root's own plugin folder from a
        # default search, so it is named as it lies on the disk.
        i386_root=$(cd "$(dirname "$1")/../../../root" 2>/dev/null && pwd) || i386_root=""
        i386_plugins=$i386_root/usr/lib/i386-linux-gnu/gstreamer-1.0
        [ -f "$i386_plugins/libgstmpg123.so" ] || {
            echo "no i386 GStreamer plugins beside the loader $1 (tools/wine32 prepares them)"
            return 1
        }
        i386_plugins=$(sound_loadable "$i386_plugins" "$links/i386" "$i386_root/lib/ld-linux.so.2" \
            "$i386_root/../qemu/qemu-i386" -L "$i386_root") || { echo "$i386_plugins"; return 1; }
        # A 32-bit process tries each 64-bit plugin whose name no i386 one has taken, in vain.
        for plugin in "$links/amd64"/*.so; do
            [ -e "$i386_plugins/${plugin##*/}" ] || rm "$plugin"
        done
        path=$i386_plugins:$path
    fi
    echo "$path"
}

sound_end_recordings() {
    local pid_file pid
    for pid_file in "$1"/sound/recordings/*.pid; do
        [ -f "$pid_file" ] && [ ! -f "${pid_file%.pid}.done" ] || continue
        pid=$(cat "$pid_file")
        ! grep -q parec "/proc/$pid/cmdline" 2>/dev/null || kill "$pid" 2>/dev/null || true
    done
}

sound_stop() {
    local sound=$1/sound pid
    pid=$(cat "$sound/pulseaudio.pid" 2>/dev/null) || pid=""
    # It may have ended since it was looked at.
    if [ -n "$pid" ] && grep -q pulseaudio "/proc/$pid/cmdline" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
    fi
    [ ! -f "$sound/runtime" ] || rm -rf "$(cat "$sound/runtime")"
    rm -f "$sound/pulseaudio.pid" "$sound/runtime" "$sound/server" "$sound/plugins"
}

sound_start() {
    local state=$1 wine=$2 programs=${3:-} sound=$1/sound plugins runtime tool
    sound_stop "$state"
    # GStreamer's registry in $sound/cache is kept: rebuilding it slows the first open.
    rm -rf "$sound/home" "$sound/recordings" "$sound/click.raw" "$sound/plugins" "$sound/missing"
    mkdir -p "$sound/home" "$sound/recordings"
    for tool in pulseaudio pactl parec mpg123; do
        command -v $tool >/dev/null || {
            echo "no $tool (tools/setup installs it)" >"$sound/missing"
            return 1
        }
    done
    plugins=$(sound_plugins "$wine" "$sound/loadable") || {
        echo "$plugins" >"$sound/missing"
        return 1
    }
    # The server's socket lies in a short folder of its own: a Unix socket's path has at most 107
    # characters.
    runtime=$(mktemp -d "${TMPDIR:-/tmp}/tapwell-sound.XXXXXX") || {
        echo "no folder for the server's socket in ${TMPDIR:-/tmp}" >"$sound/missing"
        return 1
    }
    echo "$runtime" >"$sound/runtime"
    cat >"$sound/server.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=$sound_sink rate=44100 channels=2
set-default-sink $sound_sink
EOF
    # Without a display or a session bus it cannot start a D-Bus daemon or join a desktop's.
    env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$sound/home" XDG_RUNTIME_DIR="$runtime" \
        pulseaudio --daemonize=no -n --file="$sound/server.pa" --exit-idle-time=-1 --disallow-exit \
        --use-pid-file=no </dev/null >"$sound/pulseaudio.log" 2>&1 &
    echo $! >"$sound/pulseaudio.pid"
    for _ in $(seq 100); do
        PULSE_SERVER=unix:$runtime/pulse/native PULSE_COOKIE=$sound/home/cookie pactl info >/dev/null 2>&1 &&
            break
        sleep 0.1
    done
    if ! PULSE_SERVER=unix:$runtime/pulse/native PULSE_COOKIE=$sound/home/cookie pactl info >/dev/null 2>&1; then
        echo "the PulseAudio server did not start: $(grep '^E:' "$sound/pulseaudio.log" | tail -n 1)" >"$sound/missing"
        sound_stop "$state"
        return 1
    fi
    echo "$plugins" >"$sound/plugins"
    # The clip as the listening tests compare it: what the same decoder makes of the same file.
    [ -z "$programs" ] || mpg123 -q -s "$programs/button.mp3" >"$sound/click.raw" 2>"$sound/mpg123.log" ||
        rm -f "$sound/click.raw"
    echo "unix:$runtime/pulse/native" >"$sound/server"
    rm -f "$sound/missing"
}

sound_none() {
    sound_stop "$1"
    mkdir -p "$1/sound"
    echo "$2" >"$1/sound/missing"
}

sound_own() {
    local sound=$1/sound plugins
    sound_stop "$1"
    mkdir -p "$sound"
    { [ -n "${PULSE_SERVER:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; } &&
        pactl info >/dev/null 2>&1 || return 1
    plugins=$(sound_plugins "$2" "$sound/loadable") || {
        echo "$plugins" >"$sound/missing"
        return 1
    }
    echo "$plugins" >"$sound/plugins"
    echo own >"$sound/server"
    rm -f "$sound/missing"
}

sound_said() {
    local sound=$1/sound
    if [ "$(cat "$sound/server" 2>/dev/null)" = own ]; then
        echo "the click sound plays through your sound server"
    elif [ -s "$sound/server" ]; then
        echo "started a sound device: $(cat "$sound/server")"
    else
        echo "no sound device, so the click is silent: $(cat "$sound/missing" 2>/dev/null)"
    fi
}

sound_exports() {
    local sound=$1/sound server
    # A session without a device has no server file.
    server=$(cat "$sound/server" 2>/dev/null) || server=""
    echo "unset GST_PLUGIN_PATH GST_PLUGIN_PATH_1_0"
    if [ -z "$server" ]; then
        # No device, so no decoders (an empty folder hides any installed where GStreamer looks
        # by default), and no sound server from outside the session either.
        mkdir -p "$sound/no-plugins"
        printf 'export GST_PLUGIN_SYSTEM_PATH_1_0=%q
' "$sound/no-plugins"
        printf 'export PULSE_SERVER=%q
' "unix:$sound/no-server"
        printf 'export TAPWELL_SOUND_MISSING=%q
' "$(cat "$sound/missing" 2>/dev/null || echo "the session was started without sound")"
        return 0
    fi
    printf 'export GST_PLUGIN_SYSTEM_PATH_1_0=%q
' "$(cat "$sound/plugins")"
    # GStreamer's registry of these plugins, apart from the one of Wine's use elsewhere.
    printf 'export XDG_CACHE_HOME=%q
' "$sound/cache"
    if [ "$server" = own ]; then
        printf 'export TAPWELL_SOUND_MISSING=%q
' "the user's own sound server is not recorded"
        return 0
    fi
    printf 'export PULSE_SERVER=%q
' "$server"
    printf 'export PULSE_COOKIE=%q
' "$sound/home/cookie"
    printf 'export TAPWELL_SOUND_SOURCE=%q
' "$sound_sink.monitor"
    printf 'export TAPWELL_SOUND_PAREC=%q
' "$(windows_path "$(command -v parec)")"
    printf 'export TAPWELL_SOUND_RECORDINGS=%q
' "$(windows_path "$sound/recordings")"
    [ ! -f "$sound/click.raw" ] || printf 'export TAPWELL_SOUND_CLICK=%q
' "$(windows_path "$sound/click.raw")"
    echo "unset TAPWELL_SOUND_MISSING"
}

sound_environment() {
    eval "$(sound_exports "$1")"
}
