// The install sequence end to end below the windows: the scripted main window, the real archive
// component and the real unzip library, in a scratch aircraft folder.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "InstallSequenceFixture.h"

namespace k38 {
namespace {

using namespace install_test;

std::vector<int> EntryGauge() {
  std::vector<int> steps;
  int position = 0;
  for (int i = 0; i < 16; ++i) steps.push_back(position += i < 6 ? 1 : 3);
  return steps;
}

TEST_F(InstallSequenceTest, FreeSlotWritesTheSectionAndUnpacksEveryFile) {
  CheckAndInstall();

  EXPECT_EQ(VariationSlot, 2);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"window: " + kFinished3})
      << "a clean install shows the final message only";
  EXPECT_EQ(window.status, kFinished3) << "the count is the number of files unpacked, not one less";
  EXPECT_EQ(window.gauge, 100);
  std::vector<int> gauge = EntryGauge();
  gauge.insert(gauge.end(), {39, 100, 100});
  EXPECT_EQ(window.GaugeSteps(), gauge);
  EXPECT_FALSE(window.installEnabled) << "Install is never switched on again";
  EXPECT_TRUE(window.cancelEnabled);

  const std::string after = test::ReadBytes("Aircraft.cfg");
  ASSERT_TRUE(after.starts_with(kConfig)) << "a new section is added after every existing byte";
  TIniFile ini("Aircraft.cfg");
  EXPECT_EQ(ini.ReadString("fltsim.2", "texture", ""), "2");
  EXPECT_EQ(ini.ReadString("fltsim.2", "ui_variation", ""), "K-38 Quorvane");

  for (const FixtureEntry& e : kLivery) {
    EXPECT_EQ(test::ReadBytes("texture.2/" + e.name), e.data) << e.name << " byte for byte";
  }
  EXPECT_EQ(test::FileNames("texture.2").size(), kLivery.size());
}

TEST_F(InstallSequenceTest, OverwriteReplacesTheInstalledLiveryInPlace) {
  test::WriteBytes("Aircraft.cfg", kInstalled);
  fs::create_directory("texture.1");
  test::WriteBytes("texture.1/k38_t.bmp", "old paint");
  test::WriteBytes("texture.1/extra.bmp", "kept");
  window.answers = {Answer::Yes};

  CheckAndInstall();

  EXPECT_EQ(VariationSlot, 1);
  EXPECT_TRUE(OverwriteVariation);
  EXPECT_EQ(window.status, kFinished3);
  TIniFile ini("Aircraft.cfg");
  EXPECT_EQ(ini.ReadString("fltsim.1", "texture", ""), "1") << "texture becomes the slot number";
  EXPECT_EQ(ini.ReadString("fltsim.1", "my_key", ""), "kept") << "foreign keys stay";
  EXPECT_FALSE(ini.SectionExists("fltsim.3")) << "no new section when the old one is replaced";
  EXPECT_EQ(test::ReadBytes("texture.1/k38_t.bmp"), kLivery[0].data) << "same name is replaced";
  EXPECT_EQ(test::ReadBytes("texture.1/extra.bmp"), "kept");
  EXPECT_FALSE(fs::exists("texture.3"));
}

TEST_F(InstallSequenceTest, DecliningTheOverwriteTakesTheNextFreeSlot) {
  test::WriteBytes("Aircraft.cfg", kInstalled);
  window.answers = {Answer::No};

  CheckAndInstall();

  EXPECT_EQ(VariationSlot, 3);
  EXPECT_FALSE(OverwriteVariation);
  EXPECT_EQ(window.status, kFinished3);
  EXPECT_EQ(test::FileNames("texture.3").size(), kLivery.size());
  TIniFile ini("Aircraft.cfg");
  EXPECT_EQ(ini.ReadString("fltsim.1", "texture", ""), "skin") << "the installed one is left alone";
}

TEST_F(InstallSequenceTest, FoldersInTheArchiveAreFlattened) {
  WriteArchive({
      {"tex/", ""},
      {"tex/a.bmp", "a", true},
      {"tex/sub/b.bmp", "b"},
      {"docs/read me.txt", "read me"},
      {"one/panel.cfg", "from one"},
      {"two/panel.cfg", "from two"},
  });

  CheckAndInstall();

  EXPECT_EQ(boxes.shown,
            (std::vector<std::string>{"component: 1 entry was replaced by a later entry of the "
                                      "same name: \"one/panel.cfg\" by \"two/panel.cfg\".",
                                      "window: Install finished --> Files extracted: 4"}))
      << "a folder entry is not a file, but files are listed: no 'no files' message; and the "
      << "publisher hears of the two entries that land on one file";
  EXPECT_EQ(test::FileNames("texture.2"),
            (std::vector<std::string>{"a.bmp", "b.bmp", "panel.cfg", "read me.txt"}));
  EXPECT_EQ(test::ReadBytes("texture.2/panel.cfg"), "from two") << "a later entry replaces";
  for (const auto& entry : fs::directory_iterator("texture.2")) {
    EXPECT_FALSE(entry.is_directory()) << "no folder is recreated: " << entry.path();
  }
  EXPECT_EQ(window.status, "Install finished --> Files extracted: 4")
      << "the files the run left: an entry whose file a later one replaced is not among them";
}

TEST_F(InstallSequenceTest, AMissingTextureFolderIsCreatedAlsoWhenOverwriting) {
  test::WriteBytes("Aircraft.cfg", kInstalled);
  window.answers = {Answer::Yes};

  CheckAndInstall();

  ASSERT_TRUE(OverwriteVariation);
  EXPECT_EQ(window.status, kFinished3);
  EXPECT_EQ(test::FileNames("texture.1").size(), kLivery.size());
  for (const FixtureEntry& e : kLivery) {
    EXPECT_FALSE(fs::exists(e.name)) << "nothing lands in the aircraft's main folder";
  }
}

// The runs that do not do their job: what the user is told, in order, and that nothing is
// unpacked anywhere. "component~X" stands for a box of the component whose text holds X.
struct FailedRun {
  const char* name;
  std::function<void()> arrange;
  std::vector<std::string> boxes;
};

void PrintTo(const FailedRun& run, std::ostream* os) { *os << run.name; }

class InstallFailureTest : public InstallSequenceTest,
                           public ::testing::WithParamInterface<FailedRun> {};

TEST_P(InstallFailureTest, IsReportedAsFailedAndUnpacksNothing) {
  GetParam().arrange();
  const auto before = AircraftFolder();

  CheckAndInstall();

  ASSERT_EQ(boxes.shown.size(), GetParam().boxes.size()) << ::testing::PrintToString(boxes.shown);
  for (std::size_t i = 0; i < boxes.shown.size(); ++i) {
    const std::string& want = GetParam().boxes[i];
    const auto tilde = want.find('~');
    if (tilde == std::string::npos) {
      EXPECT_EQ(boxes.shown[i], want) << "box " << i;
    } else {
      EXPECT_TRUE(boxes.shown[i].starts_with(want.substr(0, tilde) + ": ") &&
                  boxes.shown[i].find(want.substr(tilde + 1)) != std::string::npos)
          << "box " << i << ": " << boxes.shown[i] << " (want " << want << ")";
    }
  }
  EXPECT_EQ(window.status, kFailed0) << "a failure is never reported as finished";
  EXPECT_EQ(window.gauge, 100) << "the gauge still ends at 100";
  EXPECT_TRUE(window.cancelEnabled);
  EXPECT_EQ(zip.SuccessCnt(), 0);
  for (const auto& message : zip.Messages()) {
    EXPECT_EQ(message.text.find_first_of("\r\n"), std::string::npos)
        << "a kept message is one line: " << ::testing::PrintToString(message.text);
  }

  auto after = AircraftFolder();
  EXPECT_NE(after["Aircraft.cfg"], before.at("Aircraft.cfg")) << "the entry is written first";
  after.erase("Aircraft.cfg");
  auto expected = before;
  expected.erase("Aircraft.cfg");
  if (!expected.contains("texture.2")) expected["texture.2"] = "folder";
  EXPECT_EQ(after, expected) << "nothing unpacked, in the texture folder or beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InstallFailureTest,
    ::testing::Values(
        FailedRun{"MissingArchive",
                  [] { fs::remove("k38-plov-data/k38-plov_files.zip"); },
                  {kNoFiles, "component~does not exist", "window: " + kFailed0}},
        FailedRun{"EmptyArchive", [] { WriteArchive({}); }, {kNoFiles, "window: " + kFailed0}},
        FailedRun{"FoldersOnlyArchive",
                  [] {
                    WriteArchive({{"tex/", ""}, {"tex/sub/", ""}});
                  },
                  {kNoFiles, "window: " + kFailed0}},
        FailedRun{"NotAZipArchive",
                  [] { test::WriteBytes("k38-plov-data/k38-plov_files.zip", "plain text"); },
                  {"component~Unable to read", kNoFiles, "component~no readable Zip file",
                   "window: " + kFailed0}},
        FailedRun{"MissingLibrary",
                  [] { fs::remove("k38-plov-data/UNZDLL.DLL"); },
                  {"component~Unable to load", "component~Unable to load", "window: " + kFailed0}},
        FailedRun{"MissingLibraryAndArchive",
                  [] {
                    fs::remove("k38-plov-data/UNZDLL.DLL");
                    fs::remove("k38-plov-data/k38-plov_files.zip");
                  },
                  {"component~Unable to load", kNoFiles, "component~does not exist",
                   "window: " + kFailed0}},
        FailedRun{"LibraryWithoutUnzDllExec",
                  [] {
                    fs::remove("k38-plov-data/UNZDLL.DLL");
                    fs::copy_file(test::FakeUnzDll("noexec"), "k38-plov-data/UNZDLL.DLL");
                  },
                  {"component~UnzDllExec", "component~UnzDllExec", "window: " + kFailed0}},
        FailedRun{"FileInTheWayOfTheTextureFolder",
                  [] { test::WriteBytes("texture.2", "not a folder"); },
                  {"component~destination folder", "window: " + kFailed0}},
        FailedRun{"DamagedEntry",
                  [] {
                    std::string bytes = test::MakeZip({{"k38_t.bmp", "paint", false}});
                    bytes[30 + 9] ^= 0x01;  // a data byte of the stored entry: CRC mismatch
                    test::WriteBytes("k38-plov-data/k38-plov_files.zip", bytes);
                  },
                  {"component~Could not unpack k38_t.bmp: unpacking failed (ZIP bad CRC",
                   "window: " + kFailed0}},
        FailedRun{
            "EntryShorterThanItsHeadersSay",
            [] {
              std::string bytes = test::MakeZip({{"k38_t.bmp", std::string(999, 'p'), false}});
              // The uncompressed size in the local and the central header: 1000, not 999.
              bytes[22] = '\xE8';
              bytes[23] = '\x03';
              const std::size_t central = bytes.find("PK\x01\x02");
              bytes[central + 24] = '\xE8';
              bytes[central + 25] = '\x03';
              test::WriteBytes("k38-plov-data/k38-plov_files.zip", bytes);
            },
            {"component~Could not unpack k38_t.bmp: unpacking failed (ZIP uncompressed data is "
             "wrong size",
             "window: " + kFailed0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallSequenceTest, ARefusedWriteLeavesAtOnceAndUnpacksNothing) {
  RunStartupCheck(window);
  ASSERT_EQ(VariationSlot, 2);
  // No write permission bit: read-only for every user, root included.
  ASSERT_EQ(::chmod("Aircraft.cfg", 0444), 0);
  const auto before = AircraftFolder();

  try {
    RunInstallSequence(window, zip);
    FAIL() << "the refused write must reach the general error handler";
  } catch (const EIniFileException& e) {
    // The path as the program builds it: ".\\Aircraft.cfg" on Windows.
    EXPECT_EQ(e.what(),
              "Unable to write to " + (std::filesystem::path(".") / "Aircraft.cfg").string());
  }

  EXPECT_EQ(window.status, "Installing components...") << "the status line keeps its text";
  EXPECT_EQ(window.gauge, 0) << "the gauge keeps the position reached";
  EXPECT_FALSE(window.installEnabled);
  EXPECT_TRUE(boxes.shown.empty()) << "no final message after a failed entry";
  EXPECT_TRUE(zip.ZipFileName().empty()) << "the archive is not even opened";
  EXPECT_EQ(AircraftFolder(), before) << "no folder, no file, Aircraft.cfg unchanged";
}

// A start-up check that failed, or never ran, leaves slot 0: the aircraft's own section, which
// Install must never write, nor make texture.0.
TEST_F(InstallSequenceTest, WithoutAChosenSlotNothingIsWritten) {
  VariationSlot = 0;
  TextureSlot = 0;
  const auto before = AircraftFolder();
  EXPECT_THROW(RunInstallSequence(window, zip), std::logic_error);
  EXPECT_EQ(AircraftFolder(), before) << "no texture.0, fltsim.0 as it was";
  EXPECT_TRUE(zip.ZipFileName().empty()) << "the archive is not even opened";
}

// Another livery already uses texture.2 under a different section: the new section is fltsim.2
// as before, its files go to texture.3, and the other livery's files stay.
TEST_F(InstallSequenceTest, AFolderAnotherLiveryUsesIsLeftAlone) {
  test::WriteBytes("Aircraft.cfg",
                   "[fltsim.0]\r\nsim=k38tc\r\n\r\n[fltsim.1]\r\ntitle=Other\r\n"
                   "texture= 2 \r\n");
  fs::create_directory("texture.2");
  test::WriteBytes("texture.2/k38_t.bmp", "the other livery's paint");
  CheckAndInstall();

  EXPECT_EQ(VariationSlot, 2);
  EXPECT_EQ(TextureSlot, 3);
  EXPECT_EQ(window.status, kFinished3);
  EXPECT_EQ(test::ReadBytes("texture.2/k38_t.bmp"), "the other livery's paint")
      << "never replace another livery's files";
  EXPECT_EQ(test::ReadBytes("texture.3/k38_t.bmp"), std::string(3000, 'T'));
  EXPECT_EQ(TIniFile("Aircraft.cfg").ReadString("fltsim.2", "texture", ""), "3")
      << "the section names the folder its files went to";
}

}  // namespace
}  // namespace k38
