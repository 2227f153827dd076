# shellcheck shell=bash
# The section the installer writes for the demo livery in slot $1 (default 3), after the blank
# line it puts before a new section; sourced by the end-to-end scripts of both builds.
k38_expected_section() {
  local slot=${1:-3}
  printf '\r\n[fltsim.%s]\r\n' "$slot"
  printf '%s\r\n' \
    "title=Tollamar K-38 Quorvane" "sim=k38tc" "model=" "panel=" "sound=" "texture=$slot" \
    "kb_checklists=" "kb_reference=" "ui_manufacturer=Tollamar" "ui_type=K-38" \
    "ui_variation=K-38 Quorvane" \
    'description=Tollamar K-38 G Corvanta, Quorvane \nregistration  D-NOLT.\nFor the fans of Quorvane. A fictitious livery for real fun.\n\nDate: May 2002, \nModel Version AP 6.1f' \
    "atc_heavy=0" "atc_id=D-NOLT" "atc_airline=Quorvane" "atc_flight_number=007"
}
