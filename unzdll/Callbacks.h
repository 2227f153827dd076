#pragma once
// The caller's callback, as the library uses it: progress, messages, password requests.

#include <cstdint>
#include <string>

#include "UnzDll.h"

namespace k38::unz {

class Callbacks {
 public:
  explicit Callbacks(const UnzExecRecord& record) : record_(record) {}

  bool Verbose() const { return (record_.options & UNZ_OPT_VERBOSE) != 0; }
  bool Tracing() const { return (record_.options & UNZ_OPT_TRACE) != 0; }
  /// Once the caller answered UNZ_REPLY_ABORT, every later call is skipped.
  bool Aborted() const { return aborted_; }

  /// `entry` null: between entries.
  void Progress(const std::string* entry, std::uint64_t entryDone, std::uint64_t entryTotal);
  void Message(UnzMessageLevel level, const std::string* entry, const std::string& text);
  /// `why` is a clause ("it cannot be written (...)").
  void EntryFailed(const std::string& entry, const std::string& why);
  /// Both as shown: the file of `earlier` is now that of `later`.
  void EntryReplaced(const std::string& earlier, const std::string& later);
  /// UNZ_REPLY_PASSWORD with `answer` set, or UNZ_REPLY_SKIP (also when there is no callback).
  int32_t Password(const std::string& entry, int attempt, std::string& answer);

  std::uint64_t runDone = 0;
  std::uint64_t runTotal = 0;

 private:
  int32_t Call(UnzCallbackData& data);

  const UnzExecRecord& record_;
  bool aborted_ = false;
};

}  // namespace k38::unz
