// Encrypted entries: the component's password box, three tries, Cancel, Unattended.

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

TEST_P(PasswordTest, CancelSkipsTheEntryOnly) {
  Prepare(MakeZip({{"plain.txt", "plain"}}));  // replaced below; keeps the library loaded
  std::string zip = MakeEncryptedZip({{"a.txt", "alpha"}}, "right", GetParam().method);
  WriteFile(dir / "files.zip", zip);
  zm.SetZipFileName((dir / "files.zip").string());
  host.defaultPassword = std::nullopt;  // Cancel
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(host.asked.size(), 1u) << "Cancel is not asked again";
  ASSERT_EQ(zm.ErrorTexts().size(), 1u) << "the skipped entry is reported";
  EXPECT_NE(zm.ErrorTexts()[0].find("no password"), std::string::npos) << zm.ErrorTexts()[0];
}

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

}  // namespace
}  // namespace k38::test
