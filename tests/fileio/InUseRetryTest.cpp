// The wait for a file another program holds: tried again while it is in use, for a bounded time,
// and never for another refusal.

#include <gtest/gtest.h>

#include <system_error>

#include "InUseRetry.h"

namespace k38::fileio {
namespace {

FileError Busy() { return FileError(std::make_error_code(std::errc::device_or_resource_busy)); }

TEST(InUseRetry, TriesAgainUntilTheFileIsLetGo) {
  int attempts = 0;
  const FileError error = RetryWhileInUse([&] { return ++attempts < 4 ? Busy() : FileError(); });
  EXPECT_FALSE(error) << error.Message();
  EXPECT_EQ(attempts, 4);
}

TEST(InUseRetry, GivesUpAfterAboutTwoSecondsAndSaysItIsBusy) {
  int attempts = 0;
  const FileError error = RetryWhileInUse([&] {
    ++attempts;
    return Busy();
  });
  EXPECT_TRUE(error.Is(std::errc::device_or_resource_busy));
  // Pauses of 10, 20, 40 ... 640 ms and the 730 ms left: nine attempts in two seconds.
  EXPECT_EQ(attempts, 9) << "the pauses grow, so a long hold costs few attempts";
}

TEST(InUseRetry, AnyOtherRefusalIsFinalAtOnce) {
  int attempts = 0;
  const FileError error = RetryWhileInUse([&] {
    ++attempts;
    return FileError(std::make_error_code(std::errc::permission_denied));
  });
  EXPECT_TRUE(error.Is(std::errc::permission_denied));
  EXPECT_EQ(attempts, 1);
}

}  // namespace
}  // namespace k38::fileio
