#!/usr/bin/env bash
# Checks that Windows programs and DLLs are self-contained: they may import system DLLs only, so a
# user copies them and nothing else (no libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll,
# zlib1.dll ...).
#
# Usage: scripts/check-imports.sh [--exports NAME,NAME...] FILE...
#   --exports  also require each FILE to export exactly these names (for a DLL's C interface)
# Exits 1 naming every file that breaks a rule, 2 on a usage error.
set -euo pipefail

objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
command -v "$objdump" >/dev/null || { echo "$0: needs $objdump (scripts/deps-windows.sh installs it)" >&2; exit 1; }

# DLLs every Windows installation has. Anything else would have to be shipped beside the program.
system_dlls='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|shlwapi|ole32|oleaut32|oleacc|uxtheme|version|imm32|winmm|bcrypt|crypt32|secur32|ws2_32|rpcrt4|ntdll|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'

exports=
if [[ ${1:-} == --exports ]]; then
  exports=${2:?--exports needs a comma-separated list of names}
  shift 2
fi
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [--exports NAME,NAME...] FILE..." >&2
  exit 2
fi

failed=0
for file in "$@"; do
  if ! dump=$("$objdump" -p "$file" 2>&1); then
    echo "$file: not a Windows executable or DLL: $dump" >&2
    failed=1
    continue
  fi
  imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '[:upper:]' '[:lower:]' | sort -u)
  foreign=$(grep -v -E "$system_dlls" <<<"$imports" || true)
  if [[ -n $foreign ]]; then
    echo "$file imports DLLs that are not part of Windows: $(paste -sd' ' - <<<"$foreign")" >&2
    failed=1
  else
    echo "$file: imports only system DLLs: $(paste -sd' ' - <<<"$imports")"
  fi

  if [[ -n $exports ]]; then
    # The name table follows "[Ordinal/Name Pointer] Table"; each row ends with the name.
    have=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' <<<"$dump" | sort)
    want=$(tr ',' '\n' <<<"$exports" | sort)
    if [[ $have != "$want" ]]; then
      echo "$file exports [$(paste -sd' ' - <<<"$have")], expected exactly [$(paste -sd' ' - <<<"$want")]" >&2
      failed=1
    fi
  fi
done
exit "$failed"
