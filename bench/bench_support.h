#pragma once
// What the benchmarks share: the tests' scripted device set up for the screen model alone,
// the yardstick every benchmark program measures itself against in one run, and a
// temporary folder for the files a run writes.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "console/box_chars.h"
#include "console/console.h"
#include "console/scripted_device.h"

namespace bench {

// No keys unless typed, no graphics, and only the last screen presented is kept.
class NullDevice : public console::ScriptedDevice {
 public:
  NullDevice() {
    setKeepAllPresented(false);
    setGraphics(false);
  }
};

// 25 rows of 80 characters printed through the console's print rules.
inline void printFullScreen(console::Console& console) {
  static const std::string line(80, console::box::thinHorizontal);
  for (int row = 1; row <= 25; ++row) {
    console.moveCursor(row, 1);
    console.printText(line);
  }
}

// A temporary folder named after `name`, removed at the end. An entered one is the working
// folder meanwhile; the one before it is entered again at the end.
class TemporaryFolder {
 public:
  enum Use { apart, entered };
  explicit TemporaryFolder(const char* name, Use use = apart) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
    if (use == entered) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // empty unless entered
};

}  // namespace bench
