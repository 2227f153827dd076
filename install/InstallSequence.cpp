#include "InstallSequence.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "ProgramState.h"
#include "VariationEntry.h"

namespace k38 {

namespace fs = std::filesystem;

namespace {

// Runs the closing steps however the extraction block is left.
class ClosingSteps {
 public:
  explicit ClosingSteps(MainWindowOps& ops) : ops_(ops) {}
  ClosingSteps(const ClosingSteps&) = delete;
  ClosingSteps& operator=(const ClosingSteps&) = delete;
  ~ClosingSteps() {
    ops_.SetGaugePosition(100);
    ops_.EnableCancel();
  }

 private:
  MainWindowOps& ops_;
};

void ExtractLivery(MainWindowOps& ops, TZipMaster& zipMaster, const fs::path& texturePath) {
  ClosingSteps closing(ops);
  const fs::path dataFolder = fs::path(".") / "k38-plov-data";

  zipMaster.SetZipFileName((dataFolder / "k38-plov_files.zip").string());
  zipMaster.SetDLLDirectory((dataFolder / "").string());
  zipMaster.Load_Unz_Dll();
  if (zipMaster.Count() == 0) ops.ShowMessage("Error - no files in the Zip file");
  zipMaster.FSpecArgs().push_back("*.*");
  zipMaster.SetExtrBaseDir(texturePath.string());
  zipMaster.ExtrOptions().Include(ExtrOverWrite);
  zipMaster.Extract();

  // The count is the number of files the extraction left in the folder, and a run that did not do
  // its job (nothing to unpack, nothing unpacked, or an error on the way) is not called finished.
  const int extracted = zipMaster.SuccessCnt();
  const bool succeeded = extracted > 0 && !zipMaster.HadErrors();
  const std::string result = std::string(succeeded ? "Install finished" : "Install failed") +
                             " --> Files extracted: " + std::to_string(extracted);
  ops.SetStatus(result);
  ops.SetGaugePosition(100);
  ops.ShowMessage(result);
}

}  // namespace

void RunInstallSequence(MainWindowOps& ops, TZipMaster& zipMaster) {
  ops.SetStatus("Installing components...");
  ops.SetInstallEnabled(false);
  const fs::path texturePath = fs::path(".") / ("texture." + std::to_string(TextureSlot));

  WriteVariationEntry(ops);

  // Also when an installed livery is replaced: its folder may be gone, and the files must never
  // land in the aircraft's main folder. A failure stays silent; the component then refuses the
  // missing destination.
  std::error_code ignored;
  if (!fs::is_directory(texturePath, ignored)) fs::create_directory(texturePath, ignored);
  ops.SetGaugePosition(ops.GaugePosition() + 3);

  ExtractLivery(ops, zipMaster, texturePath);
}

}  // namespace k38
