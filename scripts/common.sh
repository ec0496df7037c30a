# Shared by scripts/run, scripts/test and scripts/bench: installs what is missing and builds.
# Sourced, not run.

TALLYRATE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TALLYRATE_BUILD="$TALLYRATE_ROOT/build"
TALLYRATE_ASAN_BUILD="$TALLYRATE_ROOT/build-asan"

# help2man writes the manual page; the install test validates the metainfo and reads the MIME
# magic through file(1) and the shared MIME database (appstream, file, shared-mime-info,
# xdg-utils, libglib2.0-bin for gio).
TALLYRATE_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libgtest-dev
    libbenchmark-dev libboost-dev nlohmann-json3-dev clang-format ccache help2man appstream file
    shared-mime-info xdg-utils libglib2.0-bin libxml2-utils gnumeric locales)

# The locales the export interop test reads files under.
TALLYRATE_LOCALES=(en_US de_DE)

# Installs the Debian packages that are not installed yet; does nothing when all are present.
install_missing_packages()
{
    local missing=() pkg
    for pkg in "${TALLYRATE_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# Generates the UTF-8 locales of TALLYRATE_LOCALES that are missing.
generate_missing_locales()
{
    local name sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    for name in "${TALLYRATE_LOCALES[@]}"; do
        if ! locale -a 2>/dev/null | grep -qix "$name.utf-\?8"; then
            echo "Generating the locale $name.UTF-8"
            $sudo localedef -i "$name" -f UTF-8 "$name.UTF-8"
        fi
    done
}

# Configures a build folder from a preset of CMakePresets.json, unless it is configured already
# (with ccache as the compiler launcher when ccache is there), then builds it.
# Usage: build_preset <preset> <binary folder>
build_preset()
{
    local preset=$1 dir=$2 launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    if [ ! -f "$dir/build.ninja" ] ||
        { [ ${#launcher[@]} -gt 0 ] &&
            ! grep -qs '^CMAKE_CXX_COMPILER_LAUNCHER:.*=ccache$' "$dir/CMakeCache.txt"; }; then
        (cd "$TALLYRATE_ROOT" && cmake --preset "$preset" "${launcher[@]}")
    fi
    cmake --build "$dir" --parallel "$(nproc)"
}

# The Release build in build/: the programs, every test and the benchmarks.
build_release()
{
    build_preset release "$TALLYRATE_BUILD"
}

# The AddressSanitizer and UndefinedBehaviorSanitizer build in build-asan/: the plain C++ core,
# the command-line program and their tests.
build_asan()
{
    build_preset asan-ubsan "$TALLYRATE_ASAN_BUILD"
}
