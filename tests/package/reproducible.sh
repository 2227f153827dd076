#!/usr/bin/env bash
# Two clean builds of the same sources make the same package, byte for byte: the Linux folder
# and the Windows one with its ZIP, each built by scripts/package.sh from a copy of the sources of
# its own. The copies lie in folders of different names and the second one's files carry another
# time, so a build path or a file's time that reached the package shows as a difference; and no
# binary may hold the path of a copy, of this tree or of the Windows libraries' cache. The PE
# files' link time stamps (header and export table) must be zero.
#
#   tests/package/reproducible.sh [SCRATCH]   (default: build/reproducible; emptied first)
#   K38_JOBS  parallel jobs of each build
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(realpath -m "${1:-$root/build/reproducible}")
for tool in git tar strings x86_64-w64-mingw32-objdump; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh and scripts/deps-windows.sh install it)" >&2; exit 1; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

# The tracked and new files as they are in the working tree (a file deleted there is left out),
# with a history of one commit made at the time of this tree's last one: the packing takes its
# entries' time from it, as in a publisher's clone. Nothing hands SOURCE_DATE_EPOCH to the
# builds, which would hide a linker or compiler that takes its time from it.
unset SOURCE_DATE_EPOCH
commit_time=$(git -C "$root" log -1 --format=%ct)
copy_sources() {
  mkdir -p "$1"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [[ -e $f || -L $f ]] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xmf - -C "$1"
  [[ -z ${2:-} ]] || find "$1" -exec touch -h -d "$2" {} +
  (cd "$1" && git init -q && git add -A &&
    GIT_AUTHOR_DATE="@$commit_time +0000" GIT_COMMITTER_DATE="@$commit_time +0000" \
      git -c user.name=k38 -c user.email=k38@localhost commit -q -m "the sources under test")
}

rm -rf "$scratch"
for copy in first second; do
  src=$scratch/$copy-sources
  if [[ $copy == first ]]; then copy_sources "$src"; else copy_sources "$src" '2001-02-03 04:05:06'; fi
  textures=$src/tests/fixtures/demo-aircraft/livery
  echo "== $copy build (sources in $src)"
  "$src/scripts/package.sh" "$textures" "$scratch/$copy-linux" >"$scratch/$copy-linux.log" 2>&1 ||
    { tail -n 30 "$scratch/$copy-linux.log" >&2; fail "the $copy Linux package did not build"; }
  "$src/scripts/package.sh" --windows "$textures" "$scratch/$copy-windows" >"$scratch/$copy-windows.log" 2>&1 ||
    { tail -n 30 "$scratch/$copy-windows.log" >&2; fail "the $copy Windows package did not build"; }
done

sums() { (cd "$1" && find . -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum); }
status=0
for kind in linux windows; do
  first=$(sums "$scratch/first-$kind") second=$(sums "$scratch/second-$kind")
  echo "$kind package, SHA-256:"
  sed 's/^/  /' <<<"$first"
  if [[ $first != "$second" ]]; then
    echo "FAIL: the two $kind packages differ; the second build made:" >&2
    diff <(echo "$first") <(echo "$second") | sed -n 's/^> /  /p' >&2 || true
    status=1
  fi
done

# No path of this machine in what ships, in 8-bit or in UTF-16 text (Windows resources); the
# first build's files stand for the second's.
cache=$(readlink -f "$scratch/first-sources/build/win-deps")
while IFS= read -r -d '' file; do
  for path in "$scratch" "$root" "$cache"; do
    if { strings -a "$file" && strings -a -e l "$file"; } | grep -qF -- "$path"; then
      echo "FAIL: ${file#"$scratch"/} holds the path $path" >&2
      status=1
    fi
  done
done < <(find "$scratch/first-linux" "$scratch/first-windows" -type f -print0)

for pe in first-windows/k38-plov-windows/k38-plov-install.exe first-windows/k38-plov-windows/k38-plov-data/UNZDLL.DLL; do
  stamps=$(x86_64-w64-mingw32-objdump -p "$scratch/$pe" | grep -E '^Time/Date|^Time/Date stamp')
  if grep -qvE '(Thu Jan  1 00:00:00 1970|[[:space:]]0)$' <<<"$stamps"; then
    echo "FAIL: $pe carries a link time:"$'\n'"$stamps" >&2
    status=1
  fi
done
((status == 0)) || exit 1
echo "PASS: two clean builds made the same packages"
