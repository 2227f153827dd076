#pragma once
// The passwords one encrypted entry is tried with, across the engine's attempts at it: first
// those that opened earlier entries, then up to three answers of the caller, each in every form
// it may have been set in. The engine checks a password against one byte (traditional) or two
// (AES) before it decrypts, so a wrong one passes now and then and fails only on the data; such
// a failure leads to asking again, not to calling the entry damaged.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Callbacks.h"

struct archive;

namespace k38::unz {

class EntryPassword {
 public:
  static constexpr int kTries = 3;

  /// `entry` (as shown) and `remembered` must outlive the object.
  EntryPassword(Callbacks& callbacks, const std::string& entry,
                const std::vector<std::string>& remembered)
      : cb_(callbacks), entry_(entry), remembered_(remembered) {}
  EntryPassword(const EntryPassword&) = delete;
  EntryPassword& operator=(const EntryPassword&) = delete;

  /// Hands a new reader the passwords for one attempt at the entry.
  void Attach(struct archive* a);
  /// The engine failed on the entry's data. True when another attempt is worth making: the
  /// password that passed the quick check was a remembered one (then the caller is asked), or a
  /// form or a try of the caller's is left.
  bool RetryAfterDataFailure();
  /// Why the entry failed when the passwords are the reason; nothing when they are not.
  std::optional<std::string> Refusal() const;
  /// The bytes of a password the caller gave that opened the entry, for later entries to try.
  std::optional<std::string> Accepted() const;

 private:
  static const char* Ask(struct archive* a, void* self);

  Callbacks& cb_;
  const std::string& entry_;
  const std::vector<std::string>& remembered_;
  bool useRemembered_ = true;
  int asked_ = 0;
  bool declined_ = false;
  std::deque<std::string> pending_;  // forms of the last answer not handed yet
  std::string handed_;               // the last form handed to the engine
  bool handedThisAttempt_ = false;
  bool ranOut_ = false;  // the engine asked for one more and got none
};

}  // namespace k38::unz
