// Encrypted entries: the component's password box, three tries, Cancel for the whole run, wrong
// passwords that pass the quick check, code pages, Unattended.

#include "ExtractFixture.h"

namespace k38::test {
namespace {

struct Encryption {
  const char* method;
};
std::ostream& operator<<(std::ostream& o, const Encryption& e) { return o << e.method; }

class PasswordTest : public ExtractFixture, public ::testing::WithParamInterface<Encryption> {
 protected:
  void PrepareEncrypted(std::vector<FixtureEntry> entries) {
    Prepare(MakeEncryptedZip(entries, "right", GetParam().method, {"wrong"}));
  }
};

TEST_P(PasswordTest, RightPasswordFirstTime) {
  PrepareEncrypted({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  host.defaultPassword = "right";
  EXPECT_EQ(zm.Extract(), 2);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"a.txt"}))
      << "the accepted password is tried for the next entry before asking";
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(ReadFile(dest / "b.txt"), "beta");
}

TEST_P(PasswordTest, WrongThenRight) {
  PrepareEncrypted({{"a.txt", "alpha"}});
  host.passwords = {"wrong", "right"};
  EXPECT_EQ(zm.Extract(), 1);
  EXPECT_EQ(host.asked.size(), 2u);
  ASSERT_EQ(host.shown.size(), 1u) << "the second box is preceded by a wrong-password message";
  EXPECT_NE(host.shown[0].find("wrong"), std::string::npos);
  EXPECT_FALSE(zm.HadErrors());
}

TEST_P(PasswordTest, ThreeWrongTriesSkipTheEntry) {
  PrepareEncrypted({{"a.txt", "alpha"}});
  host.defaultPassword = "wrong";
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(host.asked.size(), 3u) << "three tries, then the entry is skipped";
  EXPECT_TRUE(FileNames(dest).empty());
  ASSERT_EQ(zm.ErrorTexts().size(), 1u);
  EXPECT_NE(zm.ErrorTexts()[0].find("password"), std::string::npos) << zm.ErrorTexts()[0];
}

TEST_P(PasswordTest, CancelSkipsEveryRemainingEncryptedEntryWithOneBox) {
  std::vector<FixtureEntry> entries;
  for (int i = 0; i < 50; ++i) {
    std::string name = "e";
    name += std::to_string(i);
    entries.push_back({name + ".txt", "data"});
  }
  Prepare(MakeEncryptedZip(entries, "right", GetParam().method));
  host.defaultPassword = std::nullopt;  // Cancel
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"e0.txt"}))
      << "one password box for the run, not one per entry";
  EXPECT_EQ(
      host.shown,
      (std::vector<std::string>{"50 encrypted entries were not unpacked: no password was given."}))
      << "the skipped entries are told once, with their count";
  ASSERT_EQ(zm.ErrorTexts().size(), 50u) << "each skipped entry is kept as an error of the run";
  EXPECT_NE(zm.ErrorTexts()[49].find("no password"), std::string::npos) << zm.ErrorTexts()[49];
  EXPECT_TRUE(FileNames(dest).empty());
}

TEST_F(ExtractFixture, AWrongPasswordThatFailsOnlyOnTheDataIsAskedAgain) {
  // One wrong password in 256 passes the one-byte check of traditional encryption.
  const std::string zip =
      MakeEncryptedZip({{"a.txt", std::string(2000, 'a')}}, "right", "traditional");
  Prepare(zip);
  host.passwords = {WrongPasswordPassingTheCheck(zip, "right"), "right"};
  EXPECT_EQ(zm.Extract(), 1);
  EXPECT_EQ(host.asked.size(), 2u) << "asked again, not called damaged";
  EXPECT_EQ(host.shown,
            (std::vector<std::string>{"The password for \"a.txt\" is wrong; please try again."}));
  EXPECT_FALSE(zm.HadErrors());
  EXPECT_EQ(ReadFile(dest / "a.txt"), std::string(2000, 'a'));
}

// Data that fails its CRC or its authentication code after a password that passed the check: the
// entry is damaged, told as such; never as a missing password.
struct DamagedCase {
  const char* label;
  const char* method;
  std::deque<std::optional<std::string>> answers;  // nothing: Cancel
  std::size_t asked;
  std::vector<std::string> shownBefore;  // the boxes before the one that tells the outcome
  std::string outcome;                   // how that one starts
};
std::ostream& operator<<(std::ostream& o, const DamagedCase& c) { return o << c.label; }

class DamagedEncryptedTest : public ExtractFixture,
                             public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedEncryptedTest, IsToldAsDamagedData) {
  const DamagedCase& c = GetParam();
  std::string zip =
      MakeEncryptedZip({{"a.txt", RandomBytes(2000, 7)}}, "right", c.method, {"wrong", "wronger"});
  // The last byte of the entry's data (the authentication code's, with AES), before a descriptor.
  std::size_t end = zip.find("PK\x07\x08", 30);
  if (end == std::string::npos) end = zip.find("PK\x01\x02");
  zip[end - 1] ^= 0x01;
  Prepare(zip);
  host.passwords = c.answers;
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(host.asked.size(), c.asked);
  ASSERT_EQ(host.shown.size(), c.shownBefore.size() + 1);
  EXPECT_EQ(std::vector<std::string>(host.shown.begin(), host.shown.end() - 1), c.shownBefore);
  EXPECT_EQ(host.shown.back().rfind(c.outcome, 0), 0u) << host.shown.back();
  for (const std::string& text : host.shown) {
    EXPECT_EQ(text.find("no password"), std::string::npos) << "a password was given: " << text;
  }
  EXPECT_TRUE(FileNames(dest).empty());
}

const std::string kWrongAgain = "The password for \"a.txt\" is wrong; please try again.";
const std::string kDamaged =
    "Could not unpack a.txt: the password was accepted, but its data is damaged: ";

INSTANTIATE_TEST_SUITE_P(
    Outcomes, DamagedEncryptedTest,
    ::testing::Values(
        // A wrong password passes AES's two-byte check once in 65,536 tries: damaged, at once.
        DamagedCase{"AesAtOnce", "aes256", {"right"}, 1, {}, kDamaged},
        // One in 256 passes the traditional check, so it is asked again; the same password
        // again fails the same way, so that is the end.
        DamagedCase{"TraditionalSamePasswordAgain",
                    "traditional",
                    {"right", "right"},
                    2,
                    {kWrongAgain},
                    kDamaged},
        DamagedCase{"TraditionalCancelOnTheSecondBox",
                    "traditional",
                    {"right", std::nullopt},
                    2,
                    {kWrongAgain},
                    kDamaged},
        // Two other passwords that fail the check: the last word is theirs.
        DamagedCase{"TraditionalThenWrongPasswords",
                    "traditional",
                    {"right", "wrong", "wronger"},
                    3,
                    {kWrongAgain, kWrongAgain},
                    "Could not unpack a.txt: the password is wrong"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_P(PasswordTest, UnattendedAsksNothing) {
  PrepareEncrypted({{"a.txt", "alpha"}});
  zm.SetUnattended(true);
  host.defaultPassword = "right";
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_TRUE(host.asked.empty());
  EXPECT_TRUE(host.shown.empty());
  EXPECT_TRUE(zm.HadErrors());
}

INSTANTIATE_TEST_SUITE_P(Methods, PasswordTest,
                         ::testing::Values(Encryption{"traditional"}, Encryption{"aes256"}),
                         [](const auto& info) { return std::string(info.param.method); });

TEST_F(ExtractFixture, ARememberedPasswordThatFailsOnTheDataLeadsToAsking) {
  // "right" opens a.txt and passes b.txt's quick check, but b.txt has a password of its own.
  std::vector<FixtureEntry> entries{{"a.txt", std::string(2000, 'a')},
                                    {"b.txt", std::string(2000, 'b')}};
  entries[1].password = "other";
  Prepare(MakeEncryptedZipPassedBy(entries, "right", 1, "right"));
  host.passwords = {"right", "other"};
  EXPECT_EQ(zm.Extract(), 2);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"a.txt", "b.txt"}))
      << "the entry the remembered password does not open is asked for";
  EXPECT_TRUE(host.shown.empty()) << "its first box is a first try, not a wrong password";
  EXPECT_EQ(ReadFile(dest / "b.txt"), std::string(2000, 'b'));
  EXPECT_FALSE(zm.HadErrors());
}

// A password set on a DOS or an older Windows system is stored in its code page.
struct CodePageCase {
  const char* label;
  const char* method;
  std::string typed;                 // as typed here, in UTF-8
  std::string setAs;                 // the password's bytes in the archive
  std::vector<std::string> refused;  // the forms tried before, which must fail the quick check
};
std::ostream& operator<<(std::ostream& o, const CodePageCase& c) { return o << c.label; }

// "Müller", in 437 and 1252 alike; "Ørsted", whose "Ø" 437 lacks and 850 has.
const std::string kMueller = "M\xc3\xbcller";
const std::string kOersted = "\xc3\x98rsted";

class PasswordCodePageTest : public ExtractFixture,
                             public ::testing::WithParamInterface<CodePageCase> {};

TEST_P(PasswordCodePageTest, TheTypedPasswordIsTriedInTheOldCodePages) {
  const CodePageCase& c = GetParam();
  Prepare(MakeEncryptedZip({{"a.txt", "alpha"}, {"b.txt", "beta"}}, c.setAs, c.method, c.refused));
  host.defaultPassword = c.typed;
  EXPECT_EQ(zm.Extract(), 2);
  EXPECT_EQ(host.asked.size(), 1u) << "one box: the right word is right in any code page";
  EXPECT_TRUE(host.shown.empty());
  EXPECT_FALSE(zm.HadErrors()) << (zm.ErrorTexts().empty() ? "" : zm.ErrorTexts()[0]);
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, PasswordCodePageTest,
    ::testing::Values(
        CodePageCase{"TraditionalCp437", "traditional", kMueller, "M\x81ller", {kMueller}},
        CodePageCase{"TraditionalCp850", "traditional", kOersted, "\x9drsted", {kOersted}},
        CodePageCase{"TraditionalWindows1252",
                     "traditional",
                     kMueller,
                     "M\xfcller",
                     {kMueller, "M\x81ller"}},
        CodePageCase{"AesCp437", "aes256", kMueller, "M\x81ller", {kMueller}},
        CodePageCase{"AesCp850", "aes256", kOersted, "\x9drsted", {kOersted}},
        CodePageCase{"AesWindows1252", "aes256", kMueller, "M\xfcller", {kMueller, "M\x81ller"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace k38::test
