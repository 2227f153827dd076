#include "VariationEntry.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProgramState.h"
#include "SlotRecheck.h"
#include "TIniFile.h"

namespace k38 {

void WriteVariationEntry(MainWindowOps& ops) {
  // Zero is what a failed or skipped check leaves; writing it would overwrite the aircraft itself.
  if (VariationSlot <= 0 || TextureSlot <= 0) {
    throw std::logic_error("Internal error: no slot was chosen for the livery");
  }

  struct Row {
    const char* key;
    std::string value;
    int gaugeStep;
  };
  const std::string description = ops.DescriptionText();
  // Made when the slot is settled: the "texture" row says TextureSlot.
  const auto rows = [&description] {
    return std::vector<Row>{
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
        {"description", description, 3},
        {"atc_heavy", "0", 3},
        {"atc_id", "D-NOLT", 3},
        {"atc_airline", "Quorvane", 3},
        {"atc_flight_number", "007", 3},
    };
  };

  const std::filesystem::path configFile = std::filesystem::path(".") / "Aircraft.cfg";
  // Released by its destructor however the writes end; a refused write goes on to the caller.
  // While another program holds the file's lock the window stays responsive, and Cancel ends the
  // wait (the write is then refused, and the program ends).
  TIniFile ini(configFile, [&ops] { return ops.ProcessInputWhileWaiting(); });

  // The first key is written where the slot stands now: another installer started with this one
  // may have taken it since the check, and the rest of the run goes where the first key went.
  LiverySlot slot{VariationSlot, TextureSlot, OverwriteVariation};
  const Row first = rows().front();
  const std::string section = ini.WriteStringInChosenSection(
      [&] {
        slot = RecheckSlot(configFile, {VariationSlot, TextureSlot, OverwriteVariation}, ".");
        return "fltsim." + std::to_string(slot.variation);
      },
      first.key, first.value);
  VariationSlot = slot.variation;
  TextureSlot = slot.texture;
  OverwriteVariation = slot.overwrite;
  ops.SetGaugePosition(ops.GaugePosition() + first.gaugeStep);

  const std::vector<Row> all = rows();
  for (auto row = all.begin() + 1; row != all.end(); ++row) {
    ini.WriteString(section, row->key, row->value);
    ops.SetGaugePosition(ops.GaugePosition() + row->gaugeStep);
  }
}

}  // namespace k38
