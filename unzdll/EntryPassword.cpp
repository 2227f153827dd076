#include "EntryPassword.h"

#include <archive.h>

#include "PasswordVariants.h"

namespace k38::unz {

void EntryPassword::Attach(struct archive* a) {
  handedThisAttempt_ = false;
  ranOut_ = false;
  if (useRemembered_) {
    for (const std::string& p : remembered_) archive_read_add_passphrase(a, p.c_str());
  }
  archive_read_set_passphrase_callback(a, this, &EntryPassword::Ask);
}

const char* EntryPassword::Ask(struct archive*, void* self) {
  auto* s = static_cast<EntryPassword*>(self);
  if (s->pending_.empty()) {
    if (s->declined_ || s->asked_ >= kTries) {
      s->ranOut_ = true;
      return nullptr;
    }
    ++s->asked_;
    std::string answer;
    if (s->cb_.Password(s->entry_, s->asked_, answer) != UNZ_REPLY_PASSWORD) {
      s->declined_ = true;
      s->ranOut_ = true;
      return nullptr;
    }
    for (std::string& form : PasswordVariants(answer)) s->pending_.push_back(std::move(form));
  }
  s->handed_ = std::move(s->pending_.front());
  s->pending_.pop_front();
  s->handedThisAttempt_ = true;
  return s->handed_.c_str();
}

bool EntryPassword::RetryAfterDataFailure() {
  if (ranOut_ || cb_.Aborted()) return false;
  if (!handedThisAttempt_) {
    // A password that opened an earlier entry passed this one's check by chance.
    useRemembered_ = false;
    return true;
  }
  return !pending_.empty() || (!declined_ && asked_ < kTries);
}

std::optional<std::string> EntryPassword::Refusal() const {
  if (declined_) return "it is encrypted and no password was given";
  if (asked_ > 0 && (ranOut_ || (pending_.empty() && asked_ >= kTries))) {
    return "the password is wrong";
  }
  return std::nullopt;
}

std::optional<std::string> EntryPassword::Accepted() const {
  if (!handedThisAttempt_) return std::nullopt;
  return handed_;
}

}  // namespace k38::unz
