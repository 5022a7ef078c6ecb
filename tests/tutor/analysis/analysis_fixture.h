#pragma once
// A trained-looking tutor on a scripted device: the lock is open and the pattern tables
// are built; each test sets the network values it needs by hand.

#include <string>
#include <vector>

#include "support/shell_fixture.h"
#include "tutor/model/patterns.h"

namespace tutor::testing {

struct Placed {
  int row;
  int column;
  const char* text;
};

inline ::testing::AssertionResult textsOn(const console::TextScreen& shown, std::initializer_list<Placed> texts) {
  for (const Placed& placed : texts) {
    if (auto result = ShellFixture::textOn(shown, placed.row, placed.column, placed.text); !result) return result;
  }
  return ::testing::AssertionSuccess();
}

// The screens the device was shown, each named by its first mark found, repeats merged.
inline std::vector<std::string> shownScreens(const console::ScriptedDevice& device, const std::vector<Placed>& marks) {
  std::vector<std::string> names;
  for (const console::TextScreen& shown : device.presented()) {
    std::string name = "other";
    for (const Placed& mark : marks) {
      if (ShellFixture::textOn(shown, mark.row, mark.column, mark.text)) {
        name = mark.text;
        break;
      }
    }
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  return names;
}

// A tutor of its own, for tests that run several cases.
struct AnalysisRig {
  AnalysisRig() {
    buildPatternTables(tutor.patterns);
    tutor.untrainedFlag = false;
    device.watch(&console.screen());
  }
  console::ScriptedDevice device;
  console::Console console{device};
  Tutor tutor{console};
};

struct AnalysisFixture : ShellFixture {
  void SetUp() override {
    buildPatternTables(tutor.patterns);
    tutor.untrainedFlag = false;
    device.watch(&console.screen());
  }
  ::testing::AssertionResult texts(std::initializer_list<Placed> placed) const { return textsOn(screen(), placed); }
  std::vector<std::string> shown(const std::vector<Placed>& marks) const { return shownScreens(device, marks); }
};

constexpr char escape = static_cast<char>(console::keycode::escape);

}  // namespace tutor::testing
