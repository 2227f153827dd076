// The unpacking rules where Windows differs: names it cannot hold are refused and reported, and
// names are the same file in any case, so an entry named like an existing file in another case
// replaces it or is kept as that file would be.

#include <gtest/gtest.h>

#include "ExtractFixture.h"

namespace k38::test {
namespace {

using RulesTest = ExtractFixture;

TEST_F(RulesTest, NamesWindowsCannotHoldAreReportedAndTheRestUnpacked) {
  Prepare(MakeZip({{"tex/CON.bmp", "device"},
                   {"a<b.bmp", "angle"},
                   {"readme. ", "trailing"},
                   {"nul.txt", "device with extension"},
                   {"COM\xc2\xb9.bmp", "port with a superscript number", false, 0100644, 0x800},
                   {"k38_t.bmp", "paint"}}));
  EXPECT_EQ(zm.Extract(), 1);
  EXPECT_EQ(FileNames(dest), std::vector<std::string>{"k38_t.bmp"});
  ASSERT_EQ(zm.ErrorTexts().size(), 5u) << "each refused entry is reported once";
  EXPECT_NE(zm.ErrorTexts()[0].find("\"tex/CON.bmp\" was not unpacked: its name is a device name"),
            std::string::npos)
      << zm.ErrorTexts()[0];
  EXPECT_NE(zm.ErrorTexts()[1].find("Windows does not allow"), std::string::npos)
      << zm.ErrorTexts()[1];
  EXPECT_NE(zm.ErrorTexts()[2].find("ends in a dot or a space"), std::string::npos)
      << zm.ErrorTexts()[2];
  EXPECT_NE(zm.ErrorTexts()[4].find("its name is a device name (\"COM\xc2\xb9\")"),
            std::string::npos)
      << zm.ErrorTexts()[4];
}

TEST_F(RulesTest, AnotherCaseOfAnExistingNameIsTheSameFile) {
  WriteFile(dest / "k38_t.bmp", "old");
  Prepare(MakeZip({{"K38_T.BMP", "new"}}));
  EXPECT_EQ(zm.Extract(), 1);
  ASSERT_EQ(FileNames(dest).size(), 1u) << "one file, not two";
  EXPECT_EQ(ReadFile(dest / "k38_t.bmp"), "new");
}

TEST_F(RulesTest, AnotherCaseOfAnExistingNameIsKeptWithoutOverwrite) {
  WriteFile(dest / "k38_t.bmp", "old");
  Prepare(MakeZip({{"K38_T.BMP", "new"}}));
  zm.ExtrOptions().Exclude(ExtrOverWrite);
  EXPECT_EQ(zm.Extract(), 0);
  EXPECT_EQ(ReadFile(dest / "k38_t.bmp"), "old");
  EXPECT_FALSE(zm.HadErrors()) << "keeping a file was asked for; it is not an error";
}

}  // namespace
}  // namespace k38::test
