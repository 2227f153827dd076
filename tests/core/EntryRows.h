#pragma once
// The livery's sixteen keys as the tests expect them, in write order.

#include <string>
#include <utility>
#include <vector>

#include "DescriptionText.h"

namespace k38::test {

inline std::vector<std::pair<std::string, std::string>> EntryRows(int slot) {
  return {{"title", "Tollamar K-38 Quorvane"},
          {"sim", "k38tc"},
          {"model", ""},
          {"panel", ""},
          {"sound", ""},
          {"texture", std::to_string(slot)},
          {"kb_checklists", ""},
          {"kb_reference", ""},
          {"ui_manufacturer", "Tollamar"},
          {"ui_type", "K-38"},
          {"ui_variation", "K-38 Quorvane"},
          {"description", kDescriptionLine},
          {"atc_heavy", "0"},
          {"atc_id", "D-NOLT"},
          {"atc_airline", "Quorvane"},
          {"atc_flight_number", "007"}};
}

/// The section as a free slot gets it: header and sixteen "key=value" lines, each ending in
/// `lineBreak`, except that the last has none when `finalBreak` is false.
inline std::string ExpectedSection(int slot, const std::string& lineBreak, bool finalBreak = true) {
  std::string text = "[fltsim." + std::to_string(slot) + "]";
  for (const auto& [key, value] : EntryRows(slot)) text += lineBreak + key + "=" + value;
  if (finalBreak) text += lineBreak;
  return text;
}

}  // namespace k38::test
