# Shared by the scripts: the repository's place, the Debian packages it needs, and a private X server.
# Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)  # Through no link: one build cache, one path.

# tovrel-snap's exit statuses that the scripts tell apart, as src/exit_status.h names them (a test
# holds the two alike).
snap_found_fault_status=3  # kFoundFaultStatus: written, and a check of a frame failed.

# The packages of the named sections of scripts/debian-packages.txt ("run", "dev").
packages_of() {
    awk -v wanted=" $* " '
        /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
        /^[[:space:]]*(#|$)/ { next }
        index(wanted, " " section " ") { print $1 }
    ' "$repo_root/scripts/debian-packages.txt"
}

# Installs the missing packages of the named sections when root; otherwise names the one command to
# run and stops.
ensure_packages() {
    local wanted missing=()
    mapfile -t wanted < <(packages_of "$@")
    for package in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them as root, then run this again:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    for attempt in 1 2 3; do  # A mirror that fails once usually answers the next time.
        if apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
            return 0
        fi
        echo "apt-get failed (attempt $attempt of 3)" >&2
        sleep 5
    done
    exit 1
}

# The number of build jobs: $build_jobs when a script's -j set it, otherwise CMake's own
# CMAKE_BUILD_PARALLEL_LEVEL, otherwise every core. Refuses anything but a whole number from 1.
build_job_count() {
    local jobs=${build_jobs:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
    if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
        echo "scripts/$(basename "$0"): the number of build jobs must be a whole number from 1, not \"$jobs\"" >&2
        exit 2
    fi
    echo "$jobs"
}

# Reads a script's leading -j N, -jN or --jobs N into build_jobs; sets used_arguments to how many
# arguments that took (0 when none).
read_job_option() {
    used_arguments=0
    case ${1:-} in
        -j | --jobs)
            build_jobs=${2:-}
            [ -n "$build_jobs" ] || { echo "scripts/$(basename "$0"): $1 needs a number of build jobs" >&2; exit 2; }
            used_arguments=2
            ;;
        -j?*)
            build_jobs=${1#-j}
            used_arguments=1
            ;;
    esac
    [ "$used_arguments" -eq 0 ] || build_job_count >/dev/null
}

build_pid=
# Ends a build under way and everything it started (its own process group): make, the compilers.
stop_build() {
    [ -n "$build_pid" ] || return 0
    kill -TERM -- "-$build_pid" 2>/dev/null || true
    wait "$build_pid" 2>/dev/null || true
    build_pid=
}

# Runs a command of the build in a process group of its own and waits for it. SIGTERM, SIGHUP or SIGINT
# meanwhile, which bash would otherwise act on only once the command ends, stops the whole group and
# then ends the script by the same signal. The script's own traps are put back afterwards.
run_build_step() {
    local saved_traps status=0
    saved_traps=$(trap -p TERM HUP INT)
    for signal in TERM HUP INT; do
        trap "stop_build; trap - $signal; kill -$signal \$\$" "$signal"
    done
    setsid "$@" &
    build_pid=$!
    wait "$build_pid" || status=$?
    build_pid=
    trap - TERM HUP INT
    eval "$saved_traps"
    return "$status"
}

# Configures a preset of CMakePresets.json into a build folder and builds the given targets (all when
# none are named), with build_job_count jobs. Extra cmake options come from the array cmake_options.
build_preset() {
    local preset=$1 build_dir=$2 jobs
    shift 2
    jobs=$(build_job_count)
    local targets=()
    for target in "$@"; do targets+=(--target "$target"); done
    # A build configured the same way is only built: CMake configures it again by itself when a
    # CMakeLists.txt changes. Configuring rewrites the test lists' include files, which a suite running
    # on this build at that moment (copies side by side) would read half-written.
    local configured="$build_dir/.tovrel-configured" configuration
    configuration="$preset ${cmake_options[*]-} $(cksum <"$repo_root/CMakePresets.json")"
    if [ ! -f "$build_dir/CMakeCache.txt" ] || [ "$(cat "$configured" 2>/dev/null)" != "$configuration" ]; then
        rm -f "$configured"
        run_build_step cmake -S "$repo_root" --preset "$preset" -B "$build_dir" \
            ${cmake_options[@]+"${cmake_options[@]}"} >/dev/null
        printf '%s\n' "$configuration" >"$configured"
    fi
    run_build_step cmake --build "$build_dir" -j "$jobs" ${targets[@]+"${targets[@]}"}
}

# The test number the programs read from an argument, as atoi reads it: leading white space, a sign,
# the digits up to the first other character; 0 when there are none or the value does not fit an int.
test_number_of() {
    local text=$1 blanks=$' \t\n\v\f\r' sign= digits
    text=${text#"${text%%[!$blanks]*}"}
    case $text in [-+]*) sign=${text:0:1} text=${text:1} ;; esac
    digits=${text%%[!0123456789]*}
    digits=${digits#"${digits%%[!0]*}"}  # Leading zeros; what is left decides whether it fits.
    local limit=2147483647
    [ "$sign" = - ] && limit=2147483648
    if [ -z "$digits" ] || [ ${#digits} -gt 10 ] || [ "$((10#$digits))" -gt "$limit" ]; then
        echo 0
    else
        echo "${sign#+}$((10#$digits))"
    fi
}

# The word as a shell reads it back when pasted: as it is when it holds nothing a shell treats
# specially, otherwise in single quotes.
shell_quoted() {
    if [[ $1 =~ ^[[:alnum:]_./:+=@%,-]+$ ]]; then
        printf '%s' "$1"
    else
        printf "'%s'" "${1//\'/\'\\\'\'}"
    fi
}

xvfb_pid=
# Starts a private Xvfb (24-bit, 1280 x 1024) on a free display and points DISPLAY at it; stop_xvfb
# ends it.
start_xvfb() {
    local display_file
    display_file=$(mktemp)
    # A session of its own: a Ctrl-C in the terminal must not end the server before what uses it.
    # -noreset: by default the server resets whenever its last client leaves, and refuses the next
    # client for that moment; between two tests that is a failure that has nothing to do with them.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    # Waits as long as the server works at starting (a loaded machine only makes it slower); gives up
    # when it has ended, or when its CPU time has not moved for 60 s.
    local cpu_time last_cpu_time=-1 still=0
    while [ ! -s "$display_file" ] && kill -0 "$xvfb_pid" 2>/dev/null && [ "$still" -lt 600 ]; do
        sleep 0.1
        cpu_time=$(awk '{ print $14 + $15 }' "/proc/$xvfb_pid/stat" 2>/dev/null || echo -1)
        if [ "$cpu_time" = "$last_cpu_time" ]; then still=$((still + 1)); else still=0; fi
        last_cpu_time=$cpu_time
    done
    if [ ! -s "$display_file" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        echo "Xvfb did not start" >&2
        rm -f "$display_file"
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$display_file")"
    rm -f "$display_file"
}

stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}
