// One extraction by the unzip library: the record we hand it and the answers to its callbacks.

#include <optional>
#include <set>

#include "Printable.h"
#include "TZipMaster.h"

namespace k38 {

/// Lives for one UnzDllExec call; its address is the callback's `user`.
class TZipMaster::Run {
 public:
  explicit Run(TZipMaster& zm) : zm_(zm) {}

  static int32_t Callback(UnzCallbackData* data, void* user) {
    auto* run = static_cast<Run*>(user);
    // Nothing may unwind into the library: keep the exception and stop the run instead.
    try {
      int32_t reply = run->Handle(*data);
      run->zm_.host_.ProcessPendingInput();
      return reply;
    } catch (...) {
      if (!run->failure_) run->failure_ = std::current_exception();
      return UNZ_REPLY_ABORT;
    }
  }

  std::exception_ptr Failure() const { return failure_; }
  const std::string& LastError() const { return lastError_; }

  /// What the run could not do, told once each after it: the encrypted entries left out after a
  /// Cancel on the password box, the first other entry that failed, and the entries a later one
  /// of the same name replaced.
  void ReportOutcome() {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about text put in front of a string.
    if (!skipped_.empty()) {
      std::string text = std::to_string(skipped_.size());
      text += skipped_.size() == 1 ? " encrypted entry was" : " encrypted entries were";
      text += " not unpacked: no password was given.";
      zm_.Report(text, TZipMaster::Keep::No);
    }
    if (failed_ > 0) {
      std::string text = "Could not unpack ";
      text += firstFailure_;
      text += '.';
      if (failed_ > 1) {
        text += ' ';
        text += std::to_string(failed_ - 1);
        text += failed_ == 2 ? " more entry was" : " more entries were";
        text += " not unpacked.";
      }
      zm_.Report(text, TZipMaster::Keep::No);
    }
    if (replaced_ > 0) {
      std::string text = std::to_string(replaced_);
      text += replaced_ == 1
                  ? " entry was replaced by a later entry of the same name: "
                  : " entries were replaced by later entries of the same name, the first ";
      text += firstReplaced_;
      text += '.';
      zm_.Report(text, TZipMaster::Keep::No);
    }
  }

 private:
  int32_t Handle(UnzCallbackData& d) {
    if (failure_) return UNZ_REPLY_ABORT;
    switch (d.kind) {
      case UNZ_CB_MESSAGE:
        Keep(d);
        return UNZ_REPLY_CONTINUE;
      case UNZ_CB_PASSWORD:
        return AnswerPassword(d);
      case UNZ_CB_ENTRY_FAILED:
        NoteFailure(d);
        return UNZ_REPLY_CONTINUE;
      case UNZ_CB_ENTRY_REPLACED:
        NoteReplaced(d);
        return UNZ_REPLY_CONTINUE;
      default:  // progress, and kinds of a newer library that we do not know
        return UNZ_REPLY_CONTINUE;
    }
  }

  void Keep(const UnzCallbackData& d) {
    TZipMessageLevel level = TZipMessageLevel::Error;
    switch (d.level) {
      case UNZ_MSG_TRACE:
        level = TZipMessageLevel::Trace;
        break;
      case UNZ_MSG_INFO:
        level = TZipMessageLevel::Info;
        break;
      case UNZ_MSG_WARNING:
        level = TZipMessageLevel::Warning;
        break;
      default:
        break;
    }
    std::string shown = d.text != nullptr ? text::Printable(d.text) : "";
    if (level == TZipMessageLevel::Error) lastError_ = shown;
    zm_.messages_.push_back({level, ShownEntry(d), std::move(shown)});
  }

  // Ours escapes its names already; whatever another library sends is shown the same way.
  static std::string ShownEntry(const UnzCallbackData& d) {
    return d.entry != nullptr ? text::Printable(d.entry) : std::string();
  }

  void NoteFailure(const UnzCallbackData& d) {
    const std::string entry = ShownEntry(d);
    if (skipped_.count(entry) != 0) return;  // told with the other skipped entries
    if (failed_++ == 0) {
      firstFailure_ = entry;
      firstFailure_ += ": ";
      firstFailure_ += d.text != nullptr ? text::Printable(d.text) : "";
    }
  }

  void NoteReplaced(const UnzCallbackData& d) {
    if (replaced_++ == 0) {
      firstReplaced_ = text::Quoted(ShownEntry(d));
      firstReplaced_ += " by ";
      firstReplaced_ += text::Quoted(d.text != nullptr ? d.text : "");
    }
  }

  // Cancel means "no password for this run": one box stands for every encrypted entry, so the
  // user is not held in front of one box per entry.
  int32_t AnswerPassword(UnzCallbackData& d) {
    if (zm_.unattended_) return UNZ_REPLY_SKIP;
    const std::string entry = ShownEntry(d);
    if (passwordRefused_) {
      skipped_.insert(entry);
      return UNZ_REPLY_SKIP;
    }
    if (d.attempt > 1) {
      zm_.host_.ShowComponentMessage("The password for " + text::Quoted(entry) +
                                     " is wrong; please try again.");
    }
    std::optional<std::string> answer = zm_.host_.AskPassword(entry);
    if (!answer) {
      passwordRefused_ = true;
      // After a try a password was given: the entry's own failure says what became of it.
      if (d.attempt <= 1) skipped_.insert(entry);
      return UNZ_REPLY_SKIP;
    }
    password_ = std::move(*answer);
    d.answer = password_.c_str();
    return UNZ_REPLY_PASSWORD;
  }

  TZipMaster& zm_;
  std::exception_ptr failure_;
  std::string password_;
  std::string lastError_;
  bool passwordRefused_ = false;
  std::set<std::string> skipped_;  // encrypted entries left out after a Cancel
  int failed_ = 0;                 // other entries that were not unpacked
  std::string firstFailure_;       // the first of them: "<entry>: <why>"
  int replaced_ = 0;               // entries a later entry of the same name replaced
  std::string firstReplaced_;      // the first of them: "<earlier>" by "<later>"
};

int TZipMaster::ExtractWithLibrary() {
  std::vector<const char*> patterns;
  patterns.reserve(fSpecArgs_.size());
  for (const std::string& p : fSpecArgs_) patterns.push_back(p.c_str());

  UnzExecRecord record{};
  record.size = sizeof record;
  record.version = UNZ_RECORD_VERSION;
  record.archivePath = zipFileName_.c_str();
  record.destination = extrBaseDir_.c_str();
  record.patterns = patterns.empty() ? nullptr : patterns.data();
  record.patternCount = static_cast<uint32_t>(patterns.size());
  record.options = (extrOptions_.Contains(ExtrOverWrite) ? UNZ_OPT_OVERWRITE : 0u) |
                   (extrOptions_.Contains(ExtrDirNames) ? UNZ_OPT_DIRNAMES : 0u) |
                   (verbose_ ? UNZ_OPT_VERBOSE : 0u) | (trace_ ? UNZ_OPT_TRACE : 0u);
  Run run(*this);
  record.callback = &Run::Callback;
  record.user = &run;

  const int32_t result = library_.Exec()(&record);
  if (run.Failure()) {
    successCnt_ = result > 0 ? result : 0;
    std::rethrow_exception(run.Failure());
  }
  run.ReportOutcome();
  if (result < 0) {
    // The library's own text names the file and the reason; it is only missing when the record
    // itself was refused.
    const std::string& why = run.LastError();
    if (why.empty()) {
      Report("Unable to extract files from \"" + zipFileName_ + "\": the unzip library refused " +
                 "the request (" + std::to_string(result) + ").",
             Keep::AsError);
    } else {
      Report(why, Keep::No);  // kept already, as the library's message
    }
    return 0;
  }
  successCnt_ = result;
  return successCnt_;
}

}  // namespace k38
