// kemtab in a real terminal: tmux at 80 x 25, a working folder holding the built element.dat
// and kemtab.bsv, keys typed, the pane read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The build puts the data beside the programs' folders: <build>/kemtab-data.
const fs::path dataFolder = fs::path(KEMTAB_BINARY).parent_path().parent_path() / "kemtab-data";
constexpr std::string_view statusText = "F1-units  F2-radii  F3-background  F4-Isotopes";

class Kemtab : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(dataFolder / "element.dat") || !fs::exists(dataFolder / "kemtab.bsv")) {
      GTEST_SKIP() << "the build made no element.dat and kemtab.bsv in " << dataFolder;
    }
  }

  void start(const std::vector<std::string>& arguments = {}, bool withPicture = true) {
    session_ = std::make_unique<TmuxSession>();
    fs::copy_file(dataFolder / "element.dat", session_->folder() / "element.dat");
    if (withPicture) fs::copy_file(dataFolder / "kemtab.bsv", session_->folder() / "kemtab.bsv");
    session_->start(KEMTAB_BINARY, arguments);
  }
  void startChart(const std::vector<std::string>& arguments = {}) {
    start(arguments);
    ASSERT_TRUE(session_->waitForText(statusText)) << session_->dump();
  }
  TmuxSession& session() { return *session_; }

  // Blinking symbol at (row, column), as the highlight draws it.
  ::testing::AssertionResult highlightAt(int row, int column, std::string_view symbol) {
    const bool shown = session_->waitUntil([&](const PaneCapture& pane) {
      return pane.text(row, column, column + 1) == symbol && pane.at(row, column).blink;
    });
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no blinking " << symbol << " at " << row << ", " << column << "\n"
                                         << session_->dump();
  }

  void endWithEsc() {
    session_->sendKeys({"Escape"});
    EXPECT_EQ(session_->waitForExit(), 0) << session_->dump();
  }

  std::unique_ptr<TmuxSession> session_;
};

TEST_F(Kemtab, StartsOnPalladiumWithItsPanel) {
  startChart();
  EXPECT_TRUE(highlightAt(14, 29, "Pd"));
  const PaneCapture pane = session().capture();
  // Silver beside it is the same light blue, steady.
  EXPECT_EQ(pane.text(14, 32, 33), "Ag");
  EXPECT_FALSE(pane.at(14, 32).blink);
  EXPECT_EQ(pane.at(14, 29).foreground, pane.at(14, 32).foreground);
  EXPECT_NE(pane.text(5, 61, 74).find("Palladium"), std::string::npos) << session().dump();
  EXPECT_NE(pane.text(7, 66, 75).find("46"), std::string::npos) << session().dump();
  endWithEsc();
}

TEST_F(Kemtab, StartArgumentsNameTheElement) {
  startChart({"fe"});
  EXPECT_TRUE(highlightAt(12, 23, "Fe"));
  EXPECT_NE(session().capture().text(5, 61, 74).find("Iron"), std::string::npos) << session().dump();
  endWithEsc();

  startChart({"uq"});
  EXPECT_TRUE(highlightAt(18, 11, "Uq"));
  session().sendKeys({"Enter"});
  EXPECT_EQ(session().waitForExit(), 0) << session().dump();
}

TEST_F(Kemtab, ArrowsMoveAndWindowsStack) {
  startChart();
  session().sendKeys({"Right"});
  ASSERT_TRUE(highlightAt(14, 32, "Ag"));
  EXPECT_TRUE(session().waitForText("Silver")) << session().dump();
  EXPECT_FALSE(session().capture().at(14, 29).blink);

  session().sendKeys({"F1"});
  ASSERT_TRUE(session().waitForText("General Units Information (F1)")) << session().dump();
  EXPECT_EQ(session().capture().text(17, 32, 75), "Periodic  Chart is  based on the  1987 IUPAC");
  session().sendKeys({"F2"});
  ASSERT_TRUE(session().waitForText("Atomic radii (F2)")) << session().dump();
  // Window 1 is covered: F1 does nothing; an arrow does nothing either.
  session().sendKeys({"F1", "Left"});
  session().sendKeys({"F10"});
  ASSERT_TRUE(session().waitForTextGone("Atomic radii (F2)")) << session().dump();
  ASSERT_TRUE(session().waitForTextGone("General Units Information")) << session().dump();
  EXPECT_TRUE(highlightAt(14, 32, "Ag"));
  EXPECT_TRUE(session().capture().contains(statusText));

  // Esc ends at once, windows open or not.
  session().sendKeys({"F4"});
  ASSERT_TRUE(session().waitForText("Isotopic Information (F4)")) << session().dump();
  endWithEsc();
}

TEST_F(Kemtab, MissingPictureIsFileNotFound) {
  start({}, false);
  ASSERT_TRUE(session().waitForText("Hit any key to return to system")) << session().dump();
  EXPECT_TRUE(session().capture().contains("File not found")) << session().dump();
  EXPECT_TRUE(session().capture().contains("kemtab.bsv")) << session().dump();
  session().sendKeys({"x"});
  const std::optional<int> status = session().waitForExit();
  ASSERT_TRUE(status.has_value()) << session().dump();
  EXPECT_NE(*status, 0);
  EXPECT_FALSE(session().modes().alternateScreen);
}

}  // namespace
}  // namespace e2e
