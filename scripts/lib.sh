# Shared by the scripts: installs what is missing and builds the project.
# Sourced, not run.

TAMSEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TAMSEL_BUILD=${TAMSEL_BUILD:-$TAMSEL_ROOT/build}

# Debian packages the build and the tests need.
TAMSEL_BUILD_PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev libssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation fonts-dejavu-core
)
# Packages for the fuzz targets: clang and its libFuzzer runtime.
TAMSEL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Packages only the tests need: a real browser renders a written report.
TAMSEL_TEST_PACKAGES=(chromium)
# Packages for showing the program without a desktop and for looking at it.
TAMSEL_DISPLAY_PACKAGES=(xvfb xauth xdotool imagemagick x11-utils)

# Installs with apt-get whichever of the named packages are missing.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures (Release unless CMAKE_BUILD_TYPE says otherwise) and builds.
build_tamsel() {
  cmake -S "$TAMSEL_ROOT" -B "$TAMSEL_BUILD" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}" >/dev/null
  cmake --build "$TAMSEL_BUILD" --parallel "$(nproc)" "$@"
}

have_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}
