# shellcheck shell=bash
# Wine for the Windows end-to-end scripts; sourced after the X server is up.
#
# wine's helper processes inherit the output of the first program started in a prefix, and the
# test's output must not be held open by them. The wineserver of the prefix is used when one runs
# (scripts/wine-ctest.sh keeps one for the whole test run); otherwise one is started that ends by
# itself ten seconds after the last program, and is never ended by us: a killed server orphans
# its processes.

command -v wine >/dev/null || { echo "missing wine (scripts/deps-windows.sh installs it)" >&2; exit 1; }

k38_wine_session() {
  if [[ -z ${WINEPREFIX:-} ]]; then
    echo "WINEPREFIX is not set: run these tests through the win test preset" >&2
    exit 1
  fi
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=} WINEDEBUG=${WINEDEBUG:--all}
  mkdir -p "$WINEPREFIX"
  # Status 2: a server of this prefix runs already.
  wineserver -p10 </dev/null >/dev/null 2>&1 || [[ $? -eq 2 ]]
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}
