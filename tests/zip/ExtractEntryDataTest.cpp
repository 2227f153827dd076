// An entry's data from the archive into its file, stored and deflated: what lands is exactly
// the entry's bytes, and an entry whose data or headers do not agree (a flipped byte, a CRC or a
// size that lies, a stream that ends early or late) is refused with a reason and leaves no file.
// The sizes and CRC of the central directory are the ones that count, data descriptor or not.
// The table runs against the library built with each decoder (see CMakeLists.txt), and the
// reasons are compared whole: they must not depend on which decoder found the fault.

#include <functional>

#include "ExtractFixture.h"

namespace k38::test {
namespace {

// Offsets in an archive of one entry made by MakeZip: its local header at 0, then the name,
// then the data; the central record after it, the end record last.
constexpr std::size_t kLocalFlags = 6, kLocalCrc = 14, kLocalPacked = 18, kLocalSize = 22;
constexpr std::size_t kCentralFlags = 8, kCentralCrc = 16, kCentralPacked = 20, kCentralSize = 24;
constexpr std::size_t kEndDirectoryOffset = 16;
constexpr char kName[] = "entry.bin";
constexpr std::size_t kData = 30 + sizeof kName - 1;

std::uint32_t Get32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + i]);
  return v;
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
std::size_t Central(const std::string& zip) { return zip.rfind("PK\x01\x02"); }

// A field of the local header and of the central record set to the same value.
void SetBoth(std::string& zip, std::size_t local, std::size_t central, std::uint32_t v) {
  const std::size_t c = Central(zip);
  Put32(zip, local, v);
  Put32(zip, c + central, v);
}

// `bytes` inserted right after the entry's data, the directory moved behind them.
void InsertAfterData(std::string& zip, const std::string& bytes) {
  const std::size_t c = Central(zip);
  zip.insert(c, bytes);
  const std::size_t end = zip.size() - 22;
  Put32(zip, end + kEndDirectoryOffset,
        Get32(zip, end + kEndDirectoryOffset) + static_cast<std::uint32_t>(bytes.size()));
}

// Bit 3 set, the local header's CRC and sizes zero, and the descriptor after the data.
void MoveToDataDescriptor(std::string& zip) {
  const std::size_t c = Central(zip);
  std::string descriptor = "PK\x07\x08";
  descriptor.resize(16);
  Put32(descriptor, 4, Get32(zip, kLocalCrc));
  Put32(descriptor, 8, Get32(zip, kLocalPacked));
  Put32(descriptor, 12, Get32(zip, kLocalSize));
  zip[kLocalFlags] = static_cast<char>(zip[kLocalFlags] | 0x08);
  zip[c + kCentralFlags] = static_cast<char>(zip[c + kCentralFlags] | 0x08);
  for (const std::size_t at : {kLocalCrc, kLocalPacked, kLocalSize}) Put32(zip, at, 0);
  InsertAfterData(zip, descriptor);
}

// Texture-like: runs of one byte between stretches of noise, so the stream has both literals
// and matches, over several output blocks.
std::string TextureLike(std::size_t n) {
  std::string s = RandomBytes(n, 7);
  for (std::size_t i = 0; i < n; i += 4096) {
    if ((i / 4096) % 3 != 0)
      s.replace(i, std::min<std::size_t>(4096, n - i), std::min<std::size_t>(4096, n - i), 'k');
  }
  return s;
}

const std::string kStoredData = RandomBytes(std::size_t{300} * 1024, 5);
const std::string kPackedData = TextureLike(std::size_t{1024} * 1024);

struct DataCase {
  const char* label;
  bool deflate;
  std::string data;
  std::function<void(std::string&)> change;  // done to the archive; null: none
  std::string refusal;                       // why it is refused; empty: unpacks
};
std::ostream& operator<<(std::ostream& o, const DataCase& c) { return o << c.label; }

class EntryDataTest : public ExtractFixture, public ::testing::WithParamInterface<DataCase> {};

TEST_P(EntryDataTest, UnpacksExactlyOrRefusesAndLeavesNoFile) {
  const DataCase& c = GetParam();
  std::string zip = MakeZip({{kName, c.data, c.deflate}});
  if (c.change) c.change(zip);
  Prepare(zip);
  const int unpacked = zm.Extract();

  EXPECT_TRUE(Leftovers(dest).empty()) << "no temporary file stays behind";
  if (c.refusal.empty()) {
    EXPECT_EQ(unpacked, 1);
    EXPECT_FALSE(zm.HadErrors()) << zm.ErrorTexts().front();
    EXPECT_TRUE(ReadFile(dest / kName) == c.data) << "the file holds exactly the entry's bytes";
    return;
  }
  EXPECT_EQ(unpacked, 0);
  EXPECT_TRUE(FileNames(dest).empty()) << "a refused entry leaves no file, whole or partial";
  ASSERT_EQ(zm.ErrorTexts().size(), 1u);
  EXPECT_EQ(zm.ErrorTexts()[0], "\"entry.bin\" was not unpacked: " + c.refusal + ".");
}

void FlipByte(std::string& zip, std::size_t at) { zip[kData + at] ^= 0x10; }
void DeclareSize(std::string& zip, std::uint32_t size) {
  SetBoth(zip, kLocalSize, kCentralSize, size);
}

// The first block's type set to 3, which no stream may use.
void InvalidBlockType(std::string& zip) { zip[kData] |= 0x06; }

const char* const kBadCrc = "its data is damaged (the checksum does not match)";
const char* const kDamaged = "its compressed data is damaged";
const char* const kMore = "it holds more data than the archive says";
const char* const kLess = "it holds less data than the archive says";

INSTANTIATE_TEST_SUITE_P(
    Entries, EntryDataTest,
    ::testing::Values(
        DataCase{"Stored", false, kStoredData, nullptr, ""},
        DataCase{"Deflated", true, kPackedData, nullptr, ""},
        DataCase{"EmptyStored", false, "", nullptr, ""},
        DataCase{"EmptyDeflated", true, "", nullptr, ""},
        DataCase{"StoredWithDataDescriptor", false, kStoredData, MoveToDataDescriptor, ""},
        DataCase{"DeflatedWithDataDescriptor", true, kPackedData, MoveToDataDescriptor, ""},
        // The descriptor's values are not the ones checked: the directory's are.
        DataCase{"DataDescriptorThatLies", true, kPackedData,
                 [](std::string& z) {
                   MoveToDataDescriptor(z);
                   Put32(z, Central(z) - 12, 1);  // the descriptor's CRC
                 },
                 ""},
        DataCase{"StoredFlippedByte", false, kStoredData,
                 [](std::string& z) { FlipByte(z, 200000); }, kBadCrc},
        // A literal byte changed: the stream still decodes, to other bytes.
        DataCase{"DeflatedFlippedByte", true, kPackedData,
                 [](std::string& z) { FlipByte(z, 5000); }, kBadCrc},
        DataCase{"DeflatedInvalidBlock", true, kPackedData, InvalidBlockType, kDamaged},
        DataCase{
            "WrongCrcInTheDirectory", true, kPackedData,
            [](std::string& z) { SetBoth(z, kLocalCrc, kCentralCrc, Get32(z, kLocalCrc) ^ 1); },
            kBadCrc},
        DataCase{"WrongCrcWithDataDescriptor", true, kPackedData,
                 [](std::string& z) {
                   MoveToDataDescriptor(z);
                   Put32(z, Central(z) + kCentralCrc, Get32(z, Central(z) + kCentralCrc) ^ 1);
                 },
                 kBadCrc},
        DataCase{"StoredDeclaredSmaller", false, kStoredData,
                 [](std::string& z) { DeclareSize(z, 100000); }, kMore},
        DataCase{"DeflatedDeclaredSmaller", true, kPackedData,
                 [](std::string& z) { DeclareSize(z, 500000); }, kMore},
        DataCase{"DeflatedDeclaredLarger", true, kPackedData,
                 [](std::string& z) { DeclareSize(z, 1024 * 1024 + 1); }, kLess},
        DataCase{"StoredDeclaredLarger", false, kStoredData,
                 [](std::string& z) { DeclareSize(z, 300 * 1024 + 1); }, kLess},
        // Bytes after the stream's last block, within the entry's compressed size.
        DataCase{"DeflatedStreamEndsEarly", true, kPackedData,
                 [](std::string& z) {
                   SetBoth(z, kLocalPacked, kCentralPacked, Get32(z, kLocalPacked) + 16);
                   InsertAfterData(z, std::string(16, 'x'));
                 },
                 "its compressed data is shorter than the archive says"},
        DataCase{"DeflatedStreamCutShort", true, kPackedData,
                 [](std::string& z) {
                   SetBoth(z, kLocalPacked, kCentralPacked, Get32(z, kLocalPacked) - 100);
                 },
                 kDamaged}),
    [](const auto& info) { return std::string(info.param.label); });

class StopTest : public ExtractFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(StopTest, AStopMidEntryLeavesNoFile) {
  Prepare(MakeZip({{kName, GetParam() ? kPackedData : kStoredData, GetParam()}, {"two.txt", "2"}}));
  host.onPump = [](int pump) {
    if (pump == 3) throw std::runtime_error("window closed");
  };
  EXPECT_THROW(zm.Extract(), std::runtime_error);
  EXPECT_TRUE(FileNames(dest).empty()) << "the run stopped and left nothing half-written";
  EXPECT_TRUE(Leftovers(dest).empty());
}

INSTANTIATE_TEST_SUITE_P(StoredAndDeflated, StopTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Deflated" : "Stored"; });

}  // namespace
}  // namespace k38::test
