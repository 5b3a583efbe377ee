#include "temp_directory.h"

#include <cstdlib>
#include <filesystem>

namespace azro::testing {

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "azro-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) mPath = pattern;
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
}

}  // namespace azro::testing
