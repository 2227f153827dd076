// Writing everything while the system writes only part of it: through a pipe whose reader is slow,
// with a timer interrupting the writer every millisecond (its handler set without restarting), so
// that writes come back short or with EINTR. Every byte must arrive, in order, with no error.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>

#include "File.h"

namespace k38::fileio::test {
namespace {

void Ignore(int) {}

TEST(FileWriteAll, ShortAndInterruptedWritesStillWriteEverything) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string data(std::size_t{4} << 20, '\0');
  std::mt19937 gen(11);
  for (char& c : data) c = static_cast<char>(gen());

  struct sigaction interrupt {
  }, before{};
  interrupt.sa_handler = &Ignore;  // no SA_RESTART: a blocked write returns early
  ASSERT_EQ(::sigaction(SIGALRM, &interrupt, &before), 0);

  std::string received;
  std::thread reader([&] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the alarms go to the writer
    char block[4096];
    for (;;) {
      const ssize_t n = ::read(fds[0], block, sizeof block);
      if (n == 0) break;
      if (n > 0) received.append(block, static_cast<std::size_t>(n));
      ::usleep(20);
    }
    ::close(fds[0]);
  });

  const struct itimerval every {
    {0, 1000}, { 0, 1000 }
  };
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
  File out(fds[1]);
  const FileError written = out.WriteAll(data.data(), data.size());
  const struct itimerval off {};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  EXPECT_FALSE(written) << written.Message();
  EXPECT_FALSE(out.Close());
  reader.join();
  ::sigaction(SIGALRM, &before, nullptr);
  EXPECT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data) << "every byte, in order";
}

}  // namespace
}  // namespace k38::fileio::test
