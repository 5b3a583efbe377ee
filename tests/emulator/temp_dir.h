// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

#include <stdlib.h>

namespace azro::emulator::testing {

class TempDir {
 public:
  // mkdtemp replaces the X's in place in the writable buffer. When it fails, mPath stays empty and
  // the destructor removes nothing.
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "azro-test-XXXXXX").string();
    mPath = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  // Copying is disabled so the directory is removed only once.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return mPath + "/" + name; }
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

}  // namespace azro::emulator::testing
