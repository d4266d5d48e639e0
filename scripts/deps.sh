# Installs the Debian packages LuMaNo needs that are missing; sourced by scripts/play, scripts/test
# and scripts/package. The README lists the same packages for those who install them by hand.

# The build renders the screenshots with rsvg-convert, in the pictures' font.
BUILD_PACKAGES="g++ cmake make pkg-config libncurses-dev libsdl2-dev libsdl2-gfx-dev libx11-dev
libpng-dev librsvg2-bin fonts-dejavu-core"
PLAY_PACKAGES="libgtest-dev"
TEST_PACKAGES="libgtest-dev tmux python3 python3-pyte procps xvfb openbox x11-apps x11-utils xdotool wmctrl imagemagick xterm weston dbus-x11
clang-16 libclang-rt-16-dev lintian desktop-file-utils appstream locales strace i3-wm sway foot screen
wtype zlib1g-dev mutter"
PACKAGE_PACKAGES="build-essential dpkg-dev debhelper"
# Only for the benchmarks run by hand (bench/NOTES.md): the classic Sokoban sets in XSB.
BENCH_PACKAGES="cavepacker-data"

install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
      echo "Missing packages: ${missing[*]}"
      echo "Install them as root (apt-get install ${missing[*]}) and run this again."
      return 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  # On a fresh machine apt may still be busy with its first upgrades: wait for its lock (up to ten
  # minutes) rather than stop at once.
  local wait=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${wait[@]}" update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq \
      --no-install-recommends "${missing[@]}" < /dev/null
}
# The web edition (scripts/web) and its tests in a real browser.
WEB_PACKAGES="emscripten node-acorn python3 brotli librsvg2-bin esbuild"
WEB_TEST_PACKAGES="chromium chromium-driver python3-selenium"
