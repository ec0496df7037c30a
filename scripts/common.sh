# Shared by scripts/run, scripts/test and scripts/bench: installs what is missing and builds.
# Sourced, not run.

TALLYRATE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TALLYRATE_BUILD="$TALLYRATE_ROOT/build"
TALLYRATE_ASAN_BUILD="$TALLYRATE_ROOT/build-asan"

# What the desktop program and tallyrate-cli need to build: all scripts/run installs.
TALLYRATE_RUN_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev
    nlohmann-json3-dev ccache)
# Besides, for the tests, benchmarks and checks: the manual page (help2man), the install test's
# metainfo validation, MIME magic and MIME database lookups (appstream, file, shared-mime-info,
# xdg-utils, libglib2.0-bin for gio), the export interop test's readers, the accounting
# programs that check the journals, poppler's pdfinfo and pdftotext for the PDF tests, and GNU
# parallel, which the batch test runs over shards as the README shows.
TALLYRATE_PACKAGES=("${TALLYRATE_RUN_PACKAGES[@]}" libgtest-dev libbenchmark-dev libboost-dev
    clang-format help2man appstream file shared-mime-info xdg-utils libglib2.0-bin
    libxml2-utils gnumeric locales hledger ledger beancount poppler-utils parallel)

# The locales the export interop test reads files under.
TALLYRATE_LOCALES=(en_US de_DE)

# Installs those of the given Debian packages that are not installed yet; does nothing when all
# are present.
install_packages()
{
    local missing=() pkg
    for pkg in "$@"; do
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

# Installs every package the scripts need, and the given ones, that is not installed yet.
install_missing_packages()
{
    install_packages "${TALLYRATE_PACKAGES[@]}" "$@"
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

# Configures a build folder from a preset of CMakePresets.json when it is not configured yet, or
# not with ccache as the compiler launcher while ccache is there, or not with the given -DNAME=VALUE
# settings; then builds it, or only the target named with --target.
# Usage: build_preset <preset> <binary folder> [--target NAME] [-DNAME=VALUE ...]
build_preset()
{
    local preset=$1 dir=$2 launcher=() target=() setting name value configure=0
    shift 2
    if [ "${1-}" = "--target" ]; then
        target=(--target "$2")
        shift 2
    fi
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    [ -f "$dir/build.ninja" ] || configure=1
    for setting in "${launcher[@]}" "$@"; do
        name=${setting#-D}
        value=${name#*=}
        name=${name%%=*}
        grep -qs "^$name:[A-Z]*=$value\$" "$dir/CMakeCache.txt" || configure=1
    done
    if [ "$configure" -eq 1 ]; then
        (cd "$TALLYRATE_ROOT" && cmake --preset "$preset" "${launcher[@]}" "$@")
    fi
    cmake --build "$dir" "${target[@]}" --parallel "$(nproc)"
}

# The Release build in build/: the programs, every test and the benchmarks.
build_release()
{
    build_preset release "$TALLYRATE_BUILD" -DTALLYRATE_BUILD_TESTS=ON -DTALLYRATE_BUILD_BENCH=ON
}

# The desktop program alone, in the same build/: a first build leaves the tests and benchmarks
# out (build_release adds them later); a build folder that has them keeps them, but only the
# program is built.
build_program()
{
    if [ -f "$TALLYRATE_BUILD/build.ninja" ]; then
        build_preset release "$TALLYRATE_BUILD" --target tallyrate
    else
        build_preset release "$TALLYRATE_BUILD" --target tallyrate \
            -DTALLYRATE_BUILD_TESTS=OFF -DTALLYRATE_BUILD_BENCH=OFF
    fi
}

# The AddressSanitizer and UndefinedBehaviorSanitizer build in build-asan/: the plain C++ core,
# the command-line program and their tests.
build_asan()
{
    build_preset asan-ubsan "$TALLYRATE_ASAN_BUILD"
}
