#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
# Called by the other scripts; safe to run again. A minimal Debian has only its essential tools
# (coreutils, grep, sed, find, diff, setpriv), so every other one a test or check runs is here,
# such as git (the formatting check lists the files with it), python3 (the clang-tidy check) and
# unzip (the package test reads the ZIP back); and glibc's symbols (libc6-dbg), without which
# ThreadSanitizer cannot name the glibc function its one suppression is about.
set -euo pipefail

k38_packages=(
  cmake make g++ pkg-config
  clang clang-format clang-tidy
  libgtest-dev
  qt6-base-dev fonts-dejavu-core fonts-wine
  libarchive-dev zlib1g-dev libisal-dev
  xvfb xauth xdotool x11-utils
  zip unzip
  git python3
  e2fsprogs
  libc6-dbg
)

k38_missing=()
for p in "${k38_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    k38_missing+=("$p")
  fi
done

if ((${#k38_missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing Debian packages: ${k38_missing[*]}" >&2
    echo "Install them (as root: apt-get install ${k38_missing[*]}) or run this script as root." >&2
    exit 1
  fi
  echo "Installing: ${k38_missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${k38_missing[@]}" >/dev/null
fi
