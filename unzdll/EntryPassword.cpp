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

bool EntryPassword::TakeAnswer(const std::string& answer) {
  for (std::string& form : PasswordVariants(answer)) {
    if (failedOnData_.count(form) != 0) return false;
    pending_.push_back(std::move(form));
  }
  return true;
}

// The engine asks again within an attempt only when the form it was handed failed the check.
const char* EntryPassword::Ask(struct archive*, void* self) {
  auto* s = static_cast<EntryPassword*>(self);
  if (s->handedThisAttempt_) s->last_ = Outcome::CheckFailed;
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
    if (!s->TakeAnswer(answer)) {
      // The same password would fail the same way: it is the data that is damaged.
      s->pending_.clear();
      s->repeated_ = true;
      s->last_ = Outcome::DataFailed;
      s->ranOut_ = true;
      return nullptr;
    }
  }
  s->handed_ = std::move(s->pending_.front());
  s->pending_.pop_front();
  s->handedThisAttempt_ = true;
  return s->handed_.c_str();
}

bool EntryPassword::RetryAfterDataFailure(const std::string& why) {
  if (ranOut_ || cb_.Aborted()) return false;
  if (!handedThisAttempt_) {
    // A password that opened an earlier entry passed this one's check: by chance, if the entry
    // has a password of its own, so the caller is asked; should the caller give it again, the
    // data is damaged.
    if (remembered_.size() == 1) failedOnData_.insert(remembered_.front());
    useRemembered_ = false;
    if (check_ == PasswordCheck::OneByte) return true;
  } else {
    failedOnData_.insert(handed_);
  }
  last_ = Outcome::DataFailed;
  dataFailure_ = why;
  if (check_ == PasswordCheck::TwoBytes) return false;
  return !pending_.empty() || (!declined_ && asked_ < kTries);
}

std::optional<std::string> EntryPassword::Refusal() const {
  if (last_ == Outcome::DataFailed && (!ranOut_ || repeated_ || declined_)) {
    return "the password was accepted, but its data is damaged: " + dataFailure_;
  }
  if (declined_ && asked_ <= 1) return "it is encrypted and no password was given";
  if (asked_ > 0 && ranOut_) return "the password is wrong";
  return std::nullopt;
}

std::optional<std::string> EntryPassword::Accepted() const {
  if (!handedThisAttempt_) return std::nullopt;
  return handed_;
}

}  // namespace k38::unz
