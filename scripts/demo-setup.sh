# Building the installer and laying out a demo aircraft folder; sourced by demo.sh and
# screenshots.sh (run from the project's folder).

k38_fixture=tests/fixtures/demo-aircraft

# Builds the installer (release, no tests) in build/demo and, when the tree has it, the unzip
# library. Sets k38_installer and k38_unzdll (empty when there is no unzip library yet).
k38_build_installer() {
  local dir=build/demo
  cmake --preset release -B "$dir" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target k38-plov-install
  k38_installer=$PWD/$dir/forms/k38-plov-install
  k38_unzdll=""
  local targets
  targets=$(cmake --build "$dir" --target help)
  if grep -qw unzdll <<<"$targets"; then
    cmake --build "$dir" -j "$(nproc)" --target unzdll
    k38_unzdll=$(find "$PWD/$dir" -name UNZDLL.DLL -type f -print -quit)
  fi
}

# Lays out a fresh aircraft folder at $1: the sample "Aircraft.cfg", the data folder with the
# demo livery archive made from our own files and, when built, the unzip library.
k38_prepare_aircraft() {
  local dest=$1 data=$1/k38-plov-data
  rm -rf "$dest"
  mkdir -p "$data"
  cp "$k38_fixture/Aircraft.cfg" "$dest/"
  local archive
  archive=$(realpath "$data")/k38-plov_files.zip
  (cd "$k38_fixture/livery" && zip -q -X -j "$archive" ./*)
  if [[ -n $k38_unzdll ]]; then
    cp "$k38_unzdll" "$data/UNZDLL.DLL"
  else
    echo "note: the unzip library (target unzdll) is not in this tree yet; UNZDLL.DLL left out"
  fi
}
