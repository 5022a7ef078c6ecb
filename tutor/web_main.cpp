// dendra in the page: the page's settings arrive as the command line, the files live in
// the page's own folder, the screen is the page's canvas.

#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "console/console.h"
#include "console/web/web_device.h"
#include "tutor/command_line.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/shell/main_menu.h"
#include "tutor/shell/start_up.h"
#include "tutor/tutor.h"

namespace {

constexpr int failureStatus = 1;
// The page's only folder for dendra: every file it makes stays below it.
constexpr const char* pageFolder = "/dendra";

}  // namespace

int main(int argc, char** argv) {
  const tutor::DendraCommandLine line = tutor::readCommandLine(argc, argv);
  if (!line.outcome.run) return console::endInPage(line.outcome.exitStatus, console::pageOutcomeText(line.outcome));
  if (!line.options.folder.empty()) {
    return console::endInPage(console::usageErrorStatus, "dendra: the page keeps its files itself; it takes no --dir");
  }
  // The page's process starts with a mask that takes every permission from new files
  // (0777): its files are made as a shell's usual mask makes them.
  ::umask(022);
  std::error_code error;
  std::filesystem::create_directories(pageFolder, error);
  if (error || ::chdir(pageFolder) != 0) return console::endInPage(failureStatus, "dendra: cannot make its folder in the page");

  try {
    console::WebOptions options;
    options.graphics = line.options.graphics != console::GraphicsMode::none;
    console::WebDevice device(options);
    console::Console console(device);
    tutor::Tutor tutor(console);
    tutor.trainingPace = line.options.pace;
    tutor.trainingStopAt = line.options.stopAt;
    tutor::startUp(tutor);
    return console::endInPage(tutor::mainMenu(tutor));
  } catch (const tutor::RecoveryFailed& failure) {
    return console::endInPage(failureStatus, failure.what());
  } catch (const std::exception& failure) {
    return console::endInPage(failureStatus, std::string("dendra stopped: ") + failure.what());
  } catch (...) {
    return console::endInPage(failureStatus, "dendra stopped after an unknown failure");
  }
}
