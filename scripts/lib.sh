# Shared by the scripts: installs what is missing and builds the project.
# Sourced, not run.

TAMSEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TAMSEL_BUILD=${TAMSEL_BUILD:-$TAMSEL_ROOT/build}

# Debian packages the build and the tests need.
TAMSEL_BUILD_PACKAGES=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev libssl-dev nlohmann-json3-dev
  librust-blake3-dev libxxhash-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-liberation fonts-dejavu-core
)
# Packages for the fuzz targets: clang and its libFuzzer runtime.
TAMSEL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Packages only the tests need: the checksum tools whose lines and output the
# checks are compared with (openssl dgst, shasum from perl; the coreutils ones
# are always there), and the signing tools whose real signatures the
# signature checks read; update-mime-database, which gives checksum lists
# their file type for the user; osslsigncode, which checks Authenticode
# signatures on Linux; b3sum and xxhsum, whose lines --create writes and
# --check reads; rhash, whose SFV lists --create -a crc32 writes and each
# checks of the other's.
TAMSEL_TEST_PACKAGES=(openssl perl minisign signify-openbsd gpg gpgv openssh-client shared-mime-info
  osslsigncode b3sum xxhash rhash)
# A real browser renders a written report (the slow tests only).
TAMSEL_BROWSER_PACKAGES=(chromium)
# The format stage's formatter, the version .clang-format is written for.
TAMSEL_FORMAT_PACKAGES=(clang-format)
# Packages for the Windows build of the core and its tests: mingw-w64 with
# posix threads, Wine to run them, GoogleTest's sources to build for it, and
# wixl and msitools to build, read and check the installer.
TAMSEL_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 googletest qt6-base-dev cmake make
  wixl msitools nlohmann-json3-dev librust-blake3-dev libxxhash-dev libz-mingw-w64-dev)
# Packages for building the Debian package and checking what it installs.
TAMSEL_PACKAGE_PACKAGES=(dpkg-dev file desktop-file-utils appstream man-db shared-mime-info)
# Packages for showing the program without a desktop and for looking at it.
TAMSEL_DISPLAY_PACKAGES=(xvfb xauth xdotool imagemagick x11-utils qt6ct)

# Installs with apt-get whichever of the named packages are missing. Where
# that cannot be done (no dpkg or apt-get, not root, no package source), it
# says what is missing and goes on: the build then says plainly whether it
# can do without.
ensure_packages() {
  command -v dpkg-query >/dev/null 2>&1 || return 0
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]} (install them as root: apt-get install ${missing[*]});" \
      "going on without them" >&2
    return 0
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another package manager at work is waited for, not failed on.
  local wait=(-o DPkg::Lock::Timeout=600)
  if ! apt-get "${wait[@]}" update -qq ||
    ! apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    echo "Could not install: ${missing[*]}; going on without them" >&2
  fi
}

# Configures (the release preset, Release unless CMAKE_BUILD_TYPE says
# otherwise) and builds.
build_tamsel() {
  configure_tamsel "$TAMSEL_BUILD" --preset release -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Release}"
  cmake --build "$TAMSEL_BUILD" --parallel "$(nproc)" "$@"
}

# Configures the tree into folder with the given options, or says what CMake
# found missing and stops.
configure_tamsel() {
  local folder=$1 log
  shift
  log=$(mktemp)
  if ! cmake -S "$TAMSEL_ROOT" -B "$folder" "$@" >"$log" 2>&1; then
    echo "CMake cannot configure Tamsel here:" >&2
    grep -E "Could NOT find|not found|Error" "$log" | head -n 10 >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

have_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}
