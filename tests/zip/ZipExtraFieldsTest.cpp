// The one walk over extra fields that the reader, the local-header check and the library's
// one-entry directory share: where a list ends, and what a malformed tail gives.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ZipExtraFields.h"
#include "ZipRecords.h"

namespace k38::test {
namespace {

using Fields = std::vector<std::pair<std::uint16_t, std::string>>;

struct ExtraCase {
  const char* what;
  std::vector<std::uint8_t> bytes;
  Fields fields;  // id and data of each field walked, in order
};
std::ostream& operator<<(std::ostream& o, const ExtraCase& c) { return o << c.what; }

class ExtraFieldsTest : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(ExtraFieldsTest, WalksWholeFieldsOnly) {
  const ExtraCase& c = GetParam();
  Fields walked;
  std::size_t covered = 0;
  for (const zip::ExtraField& f : zip::ExtraFields(c.bytes)) {
    walked.emplace_back(f.id, std::string(f.data.begin(), f.data.end()));
    EXPECT_EQ(f.whole.size(), f.data.size() + 4) << "id and length are part of the field";
    EXPECT_EQ(f.whole.data(), c.bytes.data() + covered) << "fields follow one another";
    covered += f.whole.size();
  }
  EXPECT_EQ(walked, c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ExtraFieldsTest,
    ::testing::Values(ExtraCase{"empty", {}, {}},
                      ExtraCase{"one", {0x01, 0x00, 0x02, 0x00, 'a', 'b'}, {{0x0001, "ab"}}},
                      ExtraCase{"empty_data_then_another",
                                {0x75, 0x70, 0x00, 0x00, 0xFE, 0xCA, 0x01, 0x00, 'x'},
                                {{0x7075, ""}, {0xCAFE, "x"}}},
                      ExtraCase{"length_past_the_end_ends_the_walk",
                                {0x01, 0x00, 0x01, 0x00, 'a', 0x02, 0x00, 0x05, 0x00, 'b', 'c'},
                                {{0x0001, "a"}}},
                      ExtraCase{"tail_shorter_than_a_header",
                                {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01},
                                {{0x0001, ""}}},
                      ExtraCase{"length_one_past_the_end", {0x01, 0x00, 0x03, 0x00, 'a', 'b'}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(ExtraFields, FindsTheFirstFieldOfAnId) {
  const std::vector<std::uint8_t> bytes = {0xFE, 0xCA, 0x01, 0x00, 'x',  0x01, 0x00, 0x01,
                                           0x00, 'y',  0x01, 0x00, 0x01, 0x00, 'z'};
  const auto f = zip::FindExtraField(bytes, zip::kZip64ExtraId);
  ASSERT_TRUE(f);
  EXPECT_EQ(std::string(f->data.begin(), f->data.end()), "y");
  EXPECT_FALSE(zip::FindExtraField(bytes, zip::kUnicodePathExtraId));
}

}  // namespace
}  // namespace k38::test
