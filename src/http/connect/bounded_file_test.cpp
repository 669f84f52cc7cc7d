#include "http/connect/bounded_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

// The kinds of path are the resolver's table (trace_names_test.cpp); here the bound's edges.
TEST(ReadBoundedFile, AFileOfTheBoundIsReadOneByteMoreIsNot) {
  const std::string path = ::testing::TempDir() + "bounded_file_test";
  const auto later = Clock::now() + std::chrono::seconds(20);
  std::ofstream(path) << std::string(1024, 'x');
  BoundedFile file = readBoundedFile(path, 1024, later);
  EXPECT_EQ(file.text, std::string(1024, 'x'));
  EXPECT_EQ(file.problem, "");
  EXPECT_EQ(boundedFileProblem(path, 1024), "");

  file = readBoundedFile(path, 1023, later);
  EXPECT_EQ(file.text, std::nullopt);
  EXPECT_EQ(file.problem, "larger than 1023 bytes");
  EXPECT_EQ(boundedFileProblem(path, 1023), "larger than 1023 bytes");

  file = readBoundedFile(path, 1024, Clock::now());
  EXPECT_EQ(file.text, std::nullopt);
  EXPECT_EQ(file.problem, "not read within the time limit");
  std::remove(path.c_str());

  EXPECT_EQ(boundedFileProblem("/dev/null", 1024), "not a regular file");
  EXPECT_EQ(sizeText(16 * 1024 * 1024), "16 MiB");
  EXPECT_EQ(sizeText(512 * 1024), "512 KiB");
  EXPECT_EQ(sizeText(1), "1 byte");
}

}  // namespace
}  // namespace http
