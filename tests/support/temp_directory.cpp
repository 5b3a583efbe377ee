/*
 * Makes a unique directory under the system temporary directory for one test and removes it
 * recursively on destruction, plus whole-file binary reads and writes.
 */
#include "temp_directory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace azro::testing {

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "azro-test-XXXXXX").string();
  // mkdtemp fills in the six X's in place; if it fails, mPath stays empty and the destructor
  // removes nothing.
  if (::mkdtemp(pattern.data()) != nullptr) mPath = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace azro::testing
