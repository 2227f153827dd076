#!/usr/bin/env bash
# The run command: installs what is missing (Debian 12), builds the installer, lays out a fresh
# demo aircraft folder in demo/aircraft (the sample "Aircraft.cfg" with the installer and its
# data folder copied in) and starts the installer there.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z ${DISPLAY:-} ]]; then
  echo "demo.sh: no display (DISPLAY is empty); to run it under Xvfb: scripts/deps.sh && xvfb-run -a scripts/demo.sh" >&2
  exit 1
fi

scripts/deps.sh
# shellcheck source=demo-setup.sh
source scripts/demo-setup.sh
k38_build_installer
k38_prepare_aircraft demo/aircraft

echo "Starting the installer in demo/aircraft (a fresh copy on every run)"
cd demo/aircraft
exec "$k38_installer"
