#pragma once
// What the archive tests share: a scratch folder, a snapshot of a folder tree, a fake desktop,
// archives made at run time, and where the corpus and the built libraries are.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "UnzDll.h"
#include "ZipHost.h"

namespace k38::test {

namespace fs = std::filesystem;

/// Names in `folder` that start like our temporary files, sorted: what a run must never leave
/// but for another process's.
inline std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(".k38unz-", 0) == 0) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// The corpus folder with the ZIP archives, or empty when it is not there.
fs::path ZipCorpus();
/// The unzip library as built ("UNZDLL.DLL"); the one K38_TEST_UNZDLL names, when it is set (the
/// library built with the other decoder).
fs::path BuiltUnzDll();
/// The test libraries that lack entry points or report an old version.
fs::path FakeUnzDll(const std::string& which);

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);

/// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

/// Every folder, file (with its bytes) and link (with its target) below `root`, by relative path.
/// Links are recorded, never followed.
std::map<std::string, std::string> Snapshot(const fs::path& root);

/// The library's record for unpacking every entry ("*.*") of `archive` into `destination`, as the
/// component asks; both strings must outlive the record.
UnzExecRecord EveryEntryRecord(const std::string& archive, const std::string& destination,
                               std::uint32_t options, UnzCallback callback, void* user = nullptr);

/// The regular files directly in `folder`, sorted.
std::vector<std::string> FileNames(const fs::path& folder);

/// Records what the component showed and asked; answers password requests from a queue.
class FakeZipHost : public ZipHost {
 public:
  void ShowComponentMessage(const std::string& text) override { shown.push_back(text); }
  std::optional<std::string> AskPassword(const std::string& entry) override;
  void SetBusy(bool busy) override { busyChanges.push_back(busy); }
  void ProcessPendingInput() override;

  std::vector<std::string> shown;
  std::vector<std::string> asked;  ///< entries a password was asked for, in order
  std::vector<bool> busyChanges;
  int pumps = 0;
  /// Answers in turn; when empty, `defaultPassword` (nullopt: Cancel).
  std::deque<std::optional<std::string>> passwords;
  std::optional<std::string> defaultPassword;
  /// Called at every ProcessPendingInput (to look at the destination mid-run, or to throw).
  std::function<void(int pump)> onPump;
};

/// One entry of an archive made by a test.
struct FixtureEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  std::uint32_t unixMode = 0100644;  ///< 0120000 | 0777 makes a link whose target is `data`
  std::uint16_t flags = 0;           ///< bit 11: UTF-8 name
  /// Not 0: made by MS-DOS with these attributes (0x10: folder) instead of by Unix with a mode.
  std::uint32_t dosAttributes = 0;
  /// MakeEncryptedZip: this entry's own password instead of the archive's.
  std::string password{};
  /// MakeZip: the extra fields of the local header and of the central record, as stored.
  std::string localExtra{};
  std::string centralExtra{};
};

/// One extra field: `id`, the length of `data`, `data`.
std::string ExtraFieldBytes(std::uint16_t id, const std::string& data);

/// A plain ZIP archive (stored or deflated entries, made by Unix), central order as given.
std::string MakeZip(const std::vector<FixtureEntry>& entries);
/// An archive of encrypted, deflated entries, made by libarchive's writer; `encryption` is
/// "traditional" or "aes256". The writer's salt or header is random, and a wrong password passes
/// the formats' quick password check now and then (1 in 256 for traditional encryption), then
/// fails only at the CRC. The archive is made again until every password in `refused` fails
/// that quick check, so a test of the password prompt sees the same thing on every run.
std::string MakeEncryptedZip(const std::vector<FixtureEntry>& entries, const std::string& password,
                             const std::string& encryption,
                             const std::vector<std::string>& refused = {});
/// An encrypted archive as above in which `lucky`, a wrong password for entry `index`, passes
/// that entry's quick check (so it fails only on the data, as 1 in 256 wrong passwords do with
/// traditional encryption). Made again until it does.
std::string MakeEncryptedZipPassedBy(const std::vector<FixtureEntry>& entries,
                                     const std::string& password, std::size_t index,
                                     const std::string& lucky);
/// One archive of the entries of archives made by MakeZip or MakeEncryptedZip, in order (to mix
/// plain and encrypted entries).
std::string JoinZips(const std::vector<std::string>& zips);
/// A password other than `right` that passes the quick check of every entry of `zip`.
std::string WrongPasswordPassingTheCheck(const std::string& zip, const std::string& right);

}  // namespace k38::test
