# Shared by scripts/run, scripts/test and scripts/bench: installs what is missing and builds.
# Sourced, not run.

TALLYRATE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TALLYRATE_BUILD="$TALLYRATE_ROOT/build"

TALLYRATE_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libgtest-dev
    libbenchmark-dev libboost-dev nlohmann-json3-dev clang-format)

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

# Configures (once) and builds the Release build in build/.
build_release()
{
    if [ ! -f "$TALLYRATE_BUILD/build.ninja" ]; then
        cmake -S "$TALLYRATE_ROOT" -B "$TALLYRATE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build "$TALLYRATE_BUILD" --parallel "$(nproc)"
}
