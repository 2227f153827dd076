#pragma once
// The passwords one encrypted entry is tried with, across the engine's attempts at it: first
// those that opened earlier entries, then up to three answers of the caller, each in every form
// it may have been set in. The engine checks a password against one byte (traditional) or two
// (AES) before it decrypts, so a wrong one passes now and then and fails only on the data.
//
// Such a failure after a traditional check leads to asking again, since one wrong password in
// 256 passes it; once the tries are used, or when the answer is a password that already passed
// the check and failed on the data, the data is called damaged. After an AES check, which a wrong
// password passes once in 65,536 tries, the data is called damaged at once.

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Callbacks.h"

struct archive;

namespace k38::unz {

/// How many bytes the engine checks a password against before it decrypts.
enum class PasswordCheck : std::uint8_t { OneByte, TwoBytes };

class EntryPassword {
 public:
  static constexpr int kTries = 3;

  /// `entry` (as shown) and `remembered` must outlive the object.
  EntryPassword(Callbacks& callbacks, const std::string& entry,
                const std::vector<std::string>& remembered, PasswordCheck check)
      : cb_(callbacks), entry_(entry), remembered_(remembered), check_(check) {}
  EntryPassword(const EntryPassword&) = delete;
  EntryPassword& operator=(const EntryPassword&) = delete;

  /// Hands a new reader the passwords for one attempt at the entry.
  void Attach(struct archive* a);
  /// The engine failed on the entry's data, saying `why`. True when another attempt is worth
  /// making: a remembered password passed a traditional check (then the caller is asked), or a
  /// form or a try of the caller's is left after one.
  bool RetryAfterDataFailure(const std::string& why);
  /// Why the entry failed when the passwords are the reason, or damaged data after a password
  /// that passed the check; nothing when neither is.
  std::optional<std::string> Refusal() const;
  /// The bytes of a password the caller gave that opened the entry, for later entries to try.
  std::optional<std::string> Accepted() const;

 private:
  enum class Outcome : std::uint8_t { None, CheckFailed, DataFailed };

  static const char* Ask(struct archive* a, void* self);
  // Takes the forms of a new answer; false when one of them already failed on the data.
  bool TakeAnswer(const std::string& answer);

  Callbacks& cb_;
  const std::string& entry_;
  const std::vector<std::string>& remembered_;
  PasswordCheck check_;
  bool useRemembered_ = true;
  int asked_ = 0;
  bool declined_ = false;
  bool repeated_ = false;            // the caller gave again a password that failed on the data
  std::deque<std::string> pending_;  // forms of the last answer not handed yet
  std::string handed_;               // the last form handed to the engine
  bool handedThisAttempt_ = false;
  bool ranOut_ = false;                 // the engine asked for one more and got none
  Outcome last_ = Outcome::None;        // what became of the caller's last form
  std::string dataFailure_;             // the engine's words for the last failure on the data
  std::set<std::string> failedOnData_;  // forms that passed the check, then failed on the data
};

}  // namespace k38::unz
