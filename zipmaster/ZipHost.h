#pragma once
// What the archive component needs from the desktop. The main window implements it; tests use a
// fake that records what was shown. The component never includes a widget header.

#include <optional>
#include <string>

namespace k38 {

class ZipHost {
 public:
  virtual ~ZipHost() = default;

  /// The component's own message box (its failure and warning texts).
  virtual void ShowComponentMessage(const std::string& text) = 0;
  /// Password for an encrypted entry; nullopt when the user cancels.
  virtual std::optional<std::string> AskPassword(const std::string& entryName) = 0;
  /// Hourglass cursor while the directory is read.
  virtual void SetBusy(bool busy) = 0;
  /// Let pending window input through (redraws, a click on Cancel).
  virtual void ProcessPendingInput() = 0;
};

}  // namespace k38
