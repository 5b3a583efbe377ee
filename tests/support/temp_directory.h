// A fresh directory for one test, removed with everything in it afterwards, and the whole-file reads and
// writes the tests make in it.
#pragma once

#include <string>

namespace azro::testing {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // Empty when the directory could not be made.
  const std::string& Path() const { return mPath; }
  std::string File(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file's content with the text.
void WriteFile(const std::string& path, const std::string& text);

}  // namespace azro::testing
