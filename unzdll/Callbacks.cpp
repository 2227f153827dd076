#include "Callbacks.h"

namespace k38::unz {

int32_t Callbacks::Call(UnzCallbackData& data) {
  if (aborted_ || record_.callback == nullptr) return UNZ_REPLY_SKIP;
  data.size = sizeof data;
  data.runDone = runDone;
  data.runTotal = runTotal;
  const int32_t reply = record_.callback(&data, record_.user);
  if (reply == UNZ_REPLY_ABORT) aborted_ = true;
  return reply;
}

void Callbacks::Progress(const std::string* entry, std::uint64_t entryDone,
                         std::uint64_t entryTotal) {
  UnzCallbackData d{};
  d.kind = UNZ_CB_PROGRESS;
  d.entry = entry != nullptr ? entry->c_str() : nullptr;
  d.entryDone = entryDone;
  d.entryTotal = entryTotal;
  Call(d);
}

void Callbacks::Message(UnzMessageLevel level, const std::string* entry, const std::string& text) {
  if ((level == UNZ_MSG_TRACE && !Tracing()) || (level == UNZ_MSG_INFO && !Verbose())) return;
  UnzCallbackData d{};
  d.kind = UNZ_CB_MESSAGE;
  d.entry = entry != nullptr ? entry->c_str() : nullptr;
  d.level = level;
  d.text = text.c_str();
  Call(d);
}

void Callbacks::EntryFailed(const std::string& entry, const std::string& why) {
  UnzCallbackData d{};
  d.kind = UNZ_CB_ENTRY_FAILED;
  d.entry = entry.c_str();
  d.text = why.c_str();
  Call(d);
}

void Callbacks::EntryReplaced(const std::string& earlier, const std::string& later) {
  UnzCallbackData d{};
  d.kind = UNZ_CB_ENTRY_REPLACED;
  d.entry = earlier.c_str();
  d.text = later.c_str();
  Call(d);
}

int32_t Callbacks::Password(const std::string& entry, int attempt, std::string& answer) {
  UnzCallbackData d{};
  d.kind = UNZ_CB_PASSWORD;
  d.entry = entry.c_str();
  d.attempt = attempt;
  const int32_t reply = Call(d);
  if (reply == UNZ_REPLY_PASSWORD && d.answer != nullptr) {
    answer = d.answer;
    return UNZ_REPLY_PASSWORD;
  }
  return reply == UNZ_REPLY_ABORT ? UNZ_REPLY_ABORT : UNZ_REPLY_SKIP;
}

}  // namespace k38::unz
