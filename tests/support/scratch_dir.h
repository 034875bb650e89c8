// A scratch folder for one test, made at once and gone when the test is.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace kesmir::testing {

// /tmp/kesmir-NAME-XXXXXX, removed with everything in it when this goes,
// however the test ended; KESMIR_E2E_KEEP=1 keeps it (the program's bytes,
// its modes, an emulator's messages) for a look afterwards. path() is
// empty where the folder could not be made.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view name) {
    std::string pattern = "/tmp/kesmir-" + std::string(name) + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    const char* keep = std::getenv("KESMIR_E2E_KEEP");
    if (keep != nullptr && std::string_view(keep) == "1") {
      std::cout << "kept " << path_.string() << "\n";
    } else {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kesmir::testing
