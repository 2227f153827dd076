# Building the installer and laying out a demo aircraft folder; sourced by demo.sh and
# screenshots.sh (run from the project's folder).

k38_fixture=tests/fixtures/demo-aircraft
k38_demo_build=build/demo

# Builds the installer, the unzip library and the livery archive (release, no tests) in
# build/demo.
k38_build_installer() {
  cmake --preset release -B "$k38_demo_build" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$k38_demo_build" -j "$(nproc)"
}

# Lays out a fresh aircraft folder at $1 as a user does: the sample "Aircraft.cfg", and what a
# publisher ships (the installer and its data folder with the unzip library and the livery
# archive) copied in by `cmake --install`. Sets k38_installer.
k38_prepare_aircraft() {
  local dest=$1
  rm -rf "$dest"
  mkdir -p "$dest"
  cp "$k38_fixture/Aircraft.cfg" "$dest/"
  cmake --install "$k38_demo_build" --prefix "$dest" >/dev/null
  k38_installer=$(realpath "$dest")/k38-plov-install
}
