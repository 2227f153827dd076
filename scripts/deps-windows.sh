#!/usr/bin/env bash
# Makes everything the Windows build needs: the mingw-w64 toolchain and wine from Debian, and the
# libraries Debian ships no mingw build of (libarchive with bzip2, xz and zstd; ISA-L, assembled
# with nasm; GoogleTest), cross-built from Debian's own source packages. They are built once per
# machine, into a folder of the user's cache (K38_CACHE_DIR, else $XDG_CACHE_HOME/k38-plov, else
# ~/.cache/k38-plov) named by a key of the toolchain, our build files and the system's versions of
# those source packages, so every clone shares them; build/win-deps is a link to that folder. Safe
# to run again: a finished prefix is kept, without asking the archive, while its stamp still
# matches; delete the cache folder to pick up newer source packages.
#
# Usage: scripts/deps-windows.sh [-j N]   (N: parallel jobs of each sub-build, default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

jobs=$(nproc)
if [[ ${1:-} == -j ]]; then jobs=${2:?-j needs a number}; elif [[ ${1:-} == -j* ]]; then jobs=${1#-j}; fi

step() { echo "== win-deps: $*"; }

# --- Debian packages --------------------------------------------------------------------------
win_packages=(
  cmake make ninja-build
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  nasm
  googletest
  wine wine64
  dpkg-dev
  # the end-to-end runs under wine (an X server, and xdotool that its helpers check for), and the
  # publisher's ZIP: packed by the package, read back by its test
  xvfb xdotool zip unzip
)
missing=()
for p in "${win_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them (as root: apt-get install ${missing[*]}) or run this script as root." >&2
    exit 1
  fi
  step "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -qq
  apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- The cache folder, shared by every clone on this machine ---------------------------------
# What the prefix is built from besides the source packages: our build files, the compiler and
# GoogleTest's sources. A change to any of them rebuilds.
build_inputs() {
  echo "build files $(find cmake/mingw-w64-x86_64.cmake cmake/windeps -type f | sort | xargs cat | sha256sum | cut -c1-16)"
  echo "compiler $(x86_64-w64-mingw32-g++-posix --version | head -n 1)"
  echo "googletest $(dpkg-query -W -f='${Version}' googletest)"
  echo "nasm $(dpkg-query -W -f='${Version}' nasm)"
}
# The system's own versions of the source packages (through one binary package of each): a system
# upgrade that brings newer ones picks a new folder.
system_sources() {
  local p
  for p in libarchive13 libbz2-1.0 liblzma5 libzstd1 libisal2; do
    echo "$p $(dpkg-query -W -f='${source:Version}' "$p" 2>/dev/null || echo none)"
  done
}
cache_root=${K38_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/k38-plov}
key=$({ build_inputs; system_sources; } | sha256sum | cut -c1-16)
deps=$cache_root/win-deps-$key
prefix=$deps/prefix
mkdir -p "$deps" "$root/build"
# a clone set up before the cache held its own folder there
[[ -d $root/build/win-deps && ! -L $root/build/win-deps ]] && rm -rf "$root/build/win-deps"
ln -sfn "$deps" "$root/build/win-deps"
# Two clones set up at once build the folder once: the second waits here for the first.
exec 9>"$deps.lock"
flock 9

# --- Source packages, through a private apt state so the system's lists stay as they are -------
apt_dir=$deps/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
apt_opts=(
  -o Dir::Etc::SourceList="$apt_dir/sources.list"
  -o Dir::Etc::SourceParts=-
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  # the private folders belong to the caller, not to apt's own download user
  -o APT::Sandbox::User=root
)

# deb-src lines for the distribution's own suites, from the system's deb entries in either format
write_source_list() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [[ -f $f ]] || continue
      sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f $f ]] || continue
      # deb822 stanzas: print one one-line entry per suite of each enabled "deb" stanza
      awk '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "")
            for (i = 1; i <= ns; i++) {
              n = split(uris, u, " ")
              for (j = 1; j <= n; j++)
                printf "deb-src %s%s %s %s\n", (key != "" ? "[signed-by=" key "] " : ""), u[j], s[i], comps
            }
          types = uris = comps = key = enabled = ""; ns = 0
        }
        /^[[:space:]]*#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        {
          field = tolower($1); sub(/:$/, "", field); $1 = ""; sub(/^ +/, "")
          if (field == "types") types = $0
          else if (field == "uris") uris = $0
          else if (field == "suites") ns = split($0, s, " ")
          else if (field == "components") comps = $0
          else if (field == "signed-by") key = $0
          else if (field == "enabled") enabled = tolower($0)
        }
        END { flush() }' "$f"
    done
  } | awk -v c="$codename" '{ for (i = 2; i <= NF; i++) if ($i ~ "^" c "(-|$)") { print; next } }' | sort -u
}

source_packages=(libarchive bzip2 xz-utils libzstd libisal)
src_dir=$deps/src
build_dir=$deps/build
stamp=$prefix/k38-deps.stamp

if [[ -f $stamp ]] && diff -q <(build_inputs) <(grep -v '^source ' "$stamp") >/dev/null; then
  step "up to date in $prefix"
  sed -n 's/^source /   /p' "$stamp"
  exit 0
fi

write_source_list >"$apt_dir/sources.list.new"
if [[ ! -s $apt_dir/sources.list.new ]]; then
  echo "No deb entries for this release in /etc/apt: nowhere to fetch the source packages from." >&2
  exit 1
fi
mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
step "reading the source index"
apt-get "${apt_opts[@]}" update -qq

# The newest version first; when the archive does not serve that one (it happens with a fresh
# security update), the next older one.
fetch_source() {
  local pkg=$1 v
  for v in $(apt-cache "${apt_opts[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -u -r -V); do
    if [[ -f $src_dir/${pkg}_${v#*:}.dsc ]] ||
      (cd "$src_dir" && apt-get "${apt_opts[@]}" source -qq --download-only "$pkg=$v" >/dev/null 2>&1); then
      echo "$v"
      return
    fi
    echo "   $pkg $v is not served, trying an older version" >&2
  done
  echo "No version of the source package $pkg could be fetched." >&2
  return 1
}

mkdir -p "$src_dir"
declare -A unpacked
sources=()
for pkg in "${source_packages[@]}"; do
  step "fetching the source of $pkg"
  v=$(fetch_source "$pkg")
  dsc=$src_dir/${pkg}_${v#*:}.dsc
  dir=$src_dir/$pkg-${v#*:}
  if [[ ! -f $dir/.unpacked ]]; then
    rm -rf "$dir"
    # apt checked the files against the signed index; dpkg-source checks them against the .dsc
    # and applies Debian's patches.
    dpkg-source -x "$dsc" "$dir" >"$deps/unpack-$pkg.log" 2>&1 || { cat "$deps/unpack-$pkg.log" >&2; exit 1; }
    touch "$dir/.unpacked"
  fi
  unpacked[$pkg]=$dir
  sources+=("source $pkg $v")
  echo "   $pkg $v"
done

# --- Cross-build into the prefix -------------------------------------------------------------
step "building libarchive, bzip2, xz, zstd, ISA-L and GoogleTest for Windows (-j $jobs)"
rm -rf "$build_dir" "$prefix"
libarchive_version=${sources[0]#source libarchive }
# Ninja, because most of the time goes to libarchive's hundreds of configure checks, which it runs
# faster than make does.
cmake -G Ninja -S cmake/windeps -B "$build_dir" -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DLIBARCHIVE_SOURCE_DIR="${unpacked[libarchive]}" \
  -DBZIP2_SOURCE_DIR="${unpacked[bzip2]}" \
  -DXZ_SOURCE_DIR="${unpacked[xz-utils]}" \
  -DZSTD_SOURCE_DIR="${unpacked[libzstd]}" \
  -DISAL_SOURCE_DIR="${unpacked[libisal]}" \
  -DGTEST_SOURCE_DIR=/usr/src/googletest \
  -DLIBARCHIVE_VERSION="${libarchive_version%%-*}" \
  -DK38_DEPS_JOBS="$jobs" >"$deps/configure.log" ||
  { tail -n 30 "$deps/configure.log" >&2; exit 1; }
# bzip2, xz, zstd, ISA-L and GoogleTest build side by side (their configure steps are single-threaded
# and take most of the time); libarchive follows once its three libraries are in the prefix.
progress() {
  local line
  while IFS= read -r line; do
    if [[ $line =~ Performing\ (configure|build|install)\ step\ for\ \'([a-z0-9]+)\' ]]; then
      printf '   %4ss  %s: %s done\n' "$((SECONDS - started))" "${BASH_REMATCH[2]}" "${BASH_REMATCH[1]}"
    fi
  done
}
started=$SECONDS
# At most four at once: each runs its own jobs.
if ! cmake --build "$build_dir" -j 4 2>&1 | tee "$deps/build.log" | progress; then
  tail -n 40 "$deps/build.log" >&2
  echo "The Windows dependencies did not build; the whole log is $deps/build.log" >&2
  exit 1
fi
cmake --install "$build_dir" >/dev/null

{ build_inputs; printf '%s\n' "${sources[@]}"; } >"$stamp"
step "done: $prefix"
