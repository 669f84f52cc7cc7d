// The README's paragraph on trusted roots names the bundles and folders the program reads, in
// the order it tries them, and no others.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "http/connect/trust_roots.h"

namespace {

// The paths in backquotes of the paragraph that starts with `opening`, in order.
std::vector<std::string> pathsOfParagraph(std::istream& readme, const std::string& opening) {
  std::vector<std::string> paths;
  bool inParagraph = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with(opening)) inParagraph = true;
    if (!inParagraph) continue;
    if (line.empty()) break;
    for (std::size_t open = line.find("`/"); open != std::string::npos;
         open = line.find("`/", open + 1)) {
      const std::size_t close = line.find('`', open + 1);
      if (close == std::string::npos) break;
      paths.push_back(line.substr(open + 1, close - open - 1));
      open = close;
    }
  }
  return paths;
}

TEST(ReadmeTrustRoots, NamesTheBundlesAndFoldersThatTheProgramReads) {
  std::ifstream readme(HOV_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "cannot read " HOV_SOURCE_DIR "/README.md";
  std::vector<std::string> expected;
  for (const std::string_view path : http::systemBundles()) expected.emplace_back(path);
  for (const std::string_view path : http::systemFolders()) expected.emplace_back(path);
  EXPECT_EQ(pathsOfParagraph(readme, "A redirect to https is verified"), expected);
}

TEST(ReadmeTrustRoots, ReadsThePathsOfItsParagraphOnly) {
  std::istringstream readme(
      "Before `/a`.\nA redirect to https is verified against `/b` and\n`/c`, `HOV_X`, `/d`.\n\n"
      "After `/e`.\n");
  EXPECT_EQ(pathsOfParagraph(readme, "A redirect to https is verified"),
            (std::vector<std::string>{"/b", "/c", "/d"}));
}

}  // namespace
