#include "VariationEntry.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "ProgramState.h"
#include "TIniFile.h"

namespace k38 {

void WriteVariationEntry(MainWindowOps& ops) {
  // Zero is what a failed or skipped check leaves; writing it would overwrite the aircraft itself.
  if (VariationSlot <= 0 || TextureSlot <= 0) {
    throw std::logic_error("Internal error: no slot was chosen for the livery");
  }
  const std::string slot = std::to_string(VariationSlot);
  const std::string section = "fltsim." + slot;

  struct Row {
    const char* key;
    std::string value;
    int gaugeStep;
  };
  const Row rows[] = {
      {"title", "Tollamar K-38 Quorvane", 1},
      {"sim", "k38tc", 1},
      {"model", "", 1},
      {"panel", "", 1},
      {"sound", "", 1},
      {"texture", std::to_string(TextureSlot), 1},
      {"kb_checklists", "", 3},
      {"kb_reference", "", 3},
      {"ui_manufacturer", "Tollamar", 3},
      {"ui_type", "K-38", 3},
      {"ui_variation", "K-38 Quorvane", 3},
      {"description", ops.DescriptionText(), 3},
      {"atc_heavy", "0", 3},
      {"atc_id", "D-NOLT", 3},
      {"atc_airline", "Quorvane", 3},
      {"atc_flight_number", "007", 3},
  };

  // Released by its destructor however the writes end; a refused write goes on to the caller.
  // While another program holds the file's lock the window stays responsive, and Cancel ends the
  // wait (the write is then refused, and the program ends).
  TIniFile ini(std::filesystem::path(".") / "Aircraft.cfg",
               [&ops] { return ops.ProcessInputWhileWaiting(); });
  for (const Row& row : rows) {
    ini.WriteString(section, row.key, row.value);
    ops.SetGaugePosition(ops.GaugePosition() + row.gaugeStep);
  }
}

}  // namespace k38
