#!/usr/bin/env bash
# Installs the Debian packages Quillmere needs to build, test and run.
# Quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-19 libclang-rt-19-dev clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
  libqt6svg6 qt6-qpa-plugins qt6-l10n-tools qt6-translations-l10n qcoro-qt6-dev qtkeychain-qt6-dev
  libssl-dev zlib1g-dev nlohmann-json3-dev libyaml-cpp-dev libzxing-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools fonts-noto-cjk fonts-noto-color-emoji
  imagemagick ccache
  libprotobuf-dev protobuf-compiler libqrencode-dev qrencode libzxcvbn-dev keepassxc
  python3-xlib libcsv-dev python3-dbusmock zsh fish
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
