#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing,
# so that a second run costs a second.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libsqlite3-dev zlib1g-dev libminizip-dev libpng-dev libcurl4-openssl-dev libsodium-dev
  libxcb1-dev libxcb-keysyms1-dev libxcb-xinput-dev libxcb-xtest0-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-translations-l10n qt6-image-formats-plugins
  xvfb xauth xdotool x11-utils fonts-noto-cjk python3 python3-docx python3-openpyxl openssl
  openbox xclip imagemagick ccache clang-format
  libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-eng libxlsxwriter-dev libpcre2-dev fd-find
  libgs-common
  # The alarm tone goes through ALSA, which reaches a sound server through the plugins; Ogg,
  # FLAC and MP3 tones are decoded by libsndfile. The alarm's end-to-end test runs a private
  # PulseAudio.
  libasound2-plugins pulseaudio libsndfile1-dev
  tesseract-ocr
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
