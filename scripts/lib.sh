# Shared by the scripts: the repository's place, the Debian packages it needs, and a private X server.
# Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)  # Through no link: one build cache, one path.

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

# Configures a preset of CMakePresets.json into a build folder and builds the given targets (all when
# none are named). Extra cmake options come from the array cmake_options, if set.
build_preset() {
    local preset=$1 build_dir=$2
    shift 2
    local targets=()
    for target in "$@"; do targets+=(--target "$target"); done
    cmake -S "$repo_root" --preset "$preset" -B "$build_dir" ${cmake_options[@]+"${cmake_options[@]}"} >/dev/null
    cmake --build "$build_dir" -j "$(nproc)" ${targets[@]+"${targets[@]}"}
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
    for _ in $(seq 100); do
        [ -s "$display_file" ] && break
        sleep 0.1
    done
    if [ ! -s "$display_file" ]; then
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
