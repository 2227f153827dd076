#pragma once
// The refused-write table, shared by the rows every system has and the rows of one system only.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace k38::test {

inline const std::string kBefore = "[fltsim.0]\r\nsim=k38tc\r\n";

struct RefusalCase {
  const char* name;
  const char* openedAs;
  std::function<void()> arrange;  // runs in the scratch folder
  const char* section = "fltsim.0";
  const char* key = "sim";
};

inline void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class IniRefusedWrite : public ::testing::TestWithParam<RefusalCase> {};

}  // namespace k38::test
