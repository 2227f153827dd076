// A pipe (or a folder) where a file should be is refused at once with a clear reason, never read
// or loaded: opening a FIFO for reading, or handing it to the system's loader, would wait forever
// for a writer. An alarm turns such a hang into a failure.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Extractor.h"
#include "File.h"
#include "Library.h"
#include "TZipMaster.h"
#include "ZipTestSupport.h"

namespace k38 {
namespace {

namespace fs = std::filesystem;

class NotRegular : public ::testing::Test {
 protected:
  void SetUp() override { ::alarm(20); }
  void TearDown() override { ::alarm(0); }
  fs::path Fifo(const std::string& name) {
    const fs::path path = dir / name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    return path;
  }
  test::ScratchDir dir;
};

TEST_F(NotRegular, TheLayersOpenRefusesAPipeAndAFolder) {
  fileio::FileError error;
  EXPECT_FALSE(fileio::File::OpenForReading(Fifo("pipe"), error).IsOpen());
  EXPECT_TRUE(error.IsNotRegularFile());
  EXPECT_EQ(error.Message(), "it is not a regular file");
  EXPECT_FALSE(fileio::File::OpenForReading(dir.path(), error).IsOpen());
  EXPECT_TRUE(error.IsNotRegularFile());
  EXPECT_TRUE(error.Is(std::errc::is_a_directory)) << error.Message();
}

TEST_F(NotRegular, TheLoaderRefusesAPipe) {
  std::string error;
  EXPECT_FALSE(fileio::Library::Load(Fifo("UNZDLL.DLL").string(), error).IsLoaded());
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST_F(NotRegular, APipeAtTheLibrarysPlaceGivesTheLoadFailure) {
  fs::create_directory(dir / "k38-plov-data");
  Fifo("k38-plov-data/UNZDLL.DLL");
  test::FakeZipHost host;
  TZipMaster zm{host};
  zm.SetDLLDirectory((dir / "k38-plov-data").string() + "/");
  EXPECT_FALSE(zm.Load_Unz_Dll());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("UNZDLL.DLL"), std::string::npos) << host.shown[0];
}

TEST_F(NotRegular, APipeAtTheArchivesPlaceGivesTheComponentsReadingFailure) {
  const fs::path archive = Fifo("files.zip");
  test::FakeZipHost host;
  TZipMaster zm{host};
  zm.SetZipFileName(archive.string());
  ASSERT_FALSE(host.shown.empty());
  EXPECT_EQ(host.shown[0].rfind("Unable to read the Zip file", 0), 0u) << host.shown[0];
}

int32_t KeepMessages(UnzCallbackData* data, void* user) {
  if (data->kind == UNZ_CB_MESSAGE)
    static_cast<std::vector<std::string>*>(user)->push_back(data->text);
  return UNZ_REPLY_CONTINUE;
}

TEST_F(NotRegular, APipeAtTheArchivesPlaceGivesTheLibrarysReadingFailure) {
  const std::string archive = Fifo("files.zip").string();
  const std::string destination = dir.path().string();
  std::vector<std::string> messages;
  UnzExecRecord record{};
  record.size = sizeof record;
  record.version = UNZ_RECORD_VERSION;
  record.archivePath = archive.c_str();
  record.destination = destination.c_str();
  record.callback = &KeepMessages;
  record.user = &messages;
  EXPECT_EQ(unz::RunExtraction(record), UNZ_ERR_ARCHIVE);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Unable to read the Zip file \"" + archive + "\": it is not a regular file.");
}

}  // namespace
}  // namespace k38
