#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running
# Quillbrook needs. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # building
  build-essential cmake ninja-build pkg-config clang-format clang-tidy
  qt6-base-dev qt6-base-dev-tools libgl-dev libzip-dev
  # the damage check of converted inputs reads MOBI files through libmobi
  libmobi-dev libmobi0
  # the converter that the program drives
  calibre
  # tests on a real X server, benchmarks and archive tools
  xvfb xauth x11-utils fonts-liberation zip unzip
  # the desktop files, their validators, the icon sizes, the Debian package,
  # and driving the installed program on the X server
  librsvg2-bin desktop-file-utils appstream dpkg-dev xdotool
  # a private session bus (dbus-run-session) for the desktop-notification tests
  dbus-bin dbus-daemon
  # GNU parallel, for the test that splits a library across two hosts
  parallel
  # the zip component's fuzz target (libFuzzer) and its coverage report
  clang libclang-rt-14-dev llvm
  # the translations: Qt Linguist's tools and CMake functions, Qt's own texts,
  # and the German and French locales the translation tests run under
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n locales
  # the check of the EPUB files calibre makes (EPUB 2 and EPUB 3)
  epubcheck
  # the manual page's rendering and Debian's check of the package
  man-db groff-base lintian
)

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locales of the translated languages, made once.
for locale in de_DE.UTF-8 fr_FR.UTF-8; do
  if ! locale -a | grep -qix "${locale/UTF-8/utf8}"; then
    $sudo sed -i "s/^# *\(${locale} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${locale} UTF-8" /etc/locale.gen || echo "${locale} UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen
  fi
done
