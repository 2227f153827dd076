# shellcheck shell=bash
# Packing the same files twice gives the same ZIP: every entry gets one time, one mode and no
# extra fields, in the order given. Sourced by the scripts that pack the package.
#
# The time is SOURCE_DATE_EPOCH (seconds since 1970) when it is set, else the time of the
# project's last commit; entries hold it as a DOS time, written in UTC, so the packer's time
# zone does not show.

k38_zip_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Prints the entries' time.
k38_entry_time() {
  if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
    if [[ ! $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]]; then
      echo "SOURCE_DATE_EPOCH must be a number of seconds since 1970, not '$SOURCE_DATE_EPOCH'" >&2
      return 1
    fi
    echo "$SOURCE_DATE_EPOCH"
    return
  fi
  # Only the project's own history: a copy of it inside another repository has none.
  if [[ $(git -C "$k38_zip_root" rev-parse --show-toplevel 2>/dev/null) == "$k38_zip_root" ]]; then
    git -C "$k38_zip_root" log -1 --format=%ct
    return
  fi
  echo "note: no commit here and SOURCE_DATE_EPOCH is not set; the entries carry the time of packing" >&2
  date +%s
}

# Copies each ENTRY (a path under FROM; a folder entry ends in /) into STAGE with the mode 0644
# (folders 0755) and the time TIME, for k38_zip_entries to pack from there.
#   k38_stage_entries FROM STAGE TIME ENTRY...
k38_stage_entries() {
  local from=$1 stage=$2 time=$3 entry
  shift 3
  for entry; do
    mkdir -p "$stage/$(dirname "$entry")"
    if [[ $entry == */ ]]; then
      mkdir -p "$stage/$entry"
    else
      cp "$from/$entry" "$stage/$entry"
      chmod 0644 "$stage/$entry"
    fi
  done
  find "$stage" -mindepth 1 -type d -exec chmod 0755 {} +
  # After the copies, which changed the folders' times.
  find "$stage" -mindepth 1 -exec touch -h -d "@$time" {} +
}

# Packs each ENTRY from STAGE into ZIP, in the order given, compressed best. A folder entry adds
# the folder alone. -X leaves out the extra fields (Unix times, owner), which differ by packer.
#   k38_zip_entries STAGE ZIP ENTRY...
k38_zip_entries() {
  local stage=$1 out=$2
  shift 2
  (cd "$stage" && TZ=UTC zip -q -X -9 "$out" -- "$@")
}
