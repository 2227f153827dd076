// Which entries a build with a decoder of its own (K38_FAST_INFLATE) decodes with it: unencrypted
// stored and deflated ones. Encrypted entries and other methods go to the engine, untouched.

#include <gtest/gtest.h>
#include <zlib.h>

#include "FastDecode.h"
#include "Folder.h"
#include "ZipTestSupport.h"

namespace k38::test {
namespace {

struct ChoiceCase {
  const char* label;
  std::uint16_t method;
  std::uint16_t flags;
  bool decodedHere;
};
std::ostream& operator<<(std::ostream& o, const ChoiceCase& c) { return o << c.label; }

class FastDecodeChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FastDecodeChoiceTest, TakesOnlyUnencryptedStoredAndDeflated) {
  const ChoiceCase& c = GetParam();
  ScratchDir dir;
  fileio::FileError error;
  const fileio::Folder folder = fileio::Folder::Open(dir.path(), error);
  ASSERT_FALSE(error) << error.Message();
  unz::OutputFile out(folder, error);
  ASSERT_TRUE(out.IsOpen()) << error.Message();
  UnzExecRecord record{};
  unz::Callbacks cb(record);

  // Three bytes: whole and sound as a stored entry; as a deflated one they are no valid
  // stream, which the decoder says (a result all the same): there only the choice counts.
  const std::string data = "abc";
  MemoryByteSource source({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
  ZipEntry e;
  e.method = c.method;
  e.flags = c.flags;
  e.compressedSize = data.size();
  e.uncompressedSize = data.size();
  e.crc32 = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  bool inData = true;
  const std::optional<std::string> result = unz::FastDecode(source, 0, e, out, cb, "x", inData);
  EXPECT_EQ(result.has_value(), c.decodedHere);
  if (!c.decodedHere) {
    EXPECT_EQ(cb.runDone, 0u) << "a declined entry is left untouched for the engine";
    EXPECT_FALSE(inData);
  } else if (c.method == 0) {
    EXPECT_EQ(result, std::string()) << "the stored bytes are complete and their CRC matches";
    EXPECT_EQ(cb.runDone, data.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, FastDecodeChoiceTest,
                         ::testing::Values(ChoiceCase{"Stored", 0, 0, true},
                                           ChoiceCase{"Deflated", 8, 0, true},
                                           ChoiceCase{"EncryptedStored", 0, 0x0001, false},
                                           ChoiceCase{"EncryptedDeflated", 8, 0x0001, false},
                                           ChoiceCase{"AesEncrypted", 99, 0x0001, false},
                                           ChoiceCase{"Bzip2", 12, 0, false},
                                           ChoiceCase{"Deflate64", 9, 0, false},
                                           ChoiceCase{"Lzma", 14, 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace k38::test
