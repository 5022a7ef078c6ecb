// dendra: the neural-network tutor in the user's terminal.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "console/console.h"
#include "console/terminal/terminal_device.h"
#include "tutor/command_line.h"
#include "tutor/model/file_set.h"
#include "tutor/model/folder_archive.h"
#include "tutor/model/folder_lock.h"
#include "tutor/model/line_format.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/shell/main_menu.h"
#include "tutor/shell/start_up.h"
#include "tutor/tutor.h"

namespace {

constexpr int failureStatus = 1;

int stop(console::TerminalDevice* device, const std::string& message) {
  // The terminal first, so the message lands on the normal screen; on the error output,
  // so it shows when the output goes elsewhere.
  if (device) device->restore();
  console::showAfterRestore(message, false, STDERR_FILENO);
  return failureStatus;
}

// The tutor's files are opened by name, so working in the folder is keeping them there.
bool enterFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "dendra: cannot make the folder '%s': %s\n", folder.c_str(), error.message().c_str());
    return false;
  }
  if (::chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "dendra: cannot work in the folder '%s': %s\n", folder.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// --export and --import: the folder's files to an archive or from one, without a screen.
int moveFolder(const tutor::DendraOptions& options) {
  try {
    // A set that a crash left half written is finished first, so neither way sees a mix.
    tutor::recoverFileSets();
    if (!options.exportArchive.empty()) {
      tutor::ReplacedFile archive(options.exportArchive);
      archive.write(tutor::exportFolderArchive());
      archive.commit();
      std::printf("dendra: the folder's files are in %s\n", options.exportArchive.c_str());
    } else {
      const std::vector<std::string> names = tutor::importFolderArchive(tutor::readArchiveFile(options.importArchive));
      std::string list;
      for (const std::string& name : names) list += (list.empty() ? "" : " ") + name;
      std::printf("dendra: imported %s\n", list.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : failureStatus;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "dendra: %s: %s\n", options.exportArchive.empty() ? "cannot import" : "cannot export",
                 failure.what());
    return failureStatus;
  }
}

}  // namespace

int main(int argc, char** argv) {
  tutor::DendraCommandLine line = tutor::readCommandLine(argc, argv);
  if (!line.outcome.run) return console::printOutcome(line.outcome);
  // An archive's name is the user's, from where dendra started, not from the folder.
  for (std::string* archive : {&line.options.exportArchive, &line.options.importArchive}) {
    std::error_code error;
    if (!archive->empty()) *archive = std::filesystem::absolute(*archive, error).string();
  }
  if (!line.options.folder.empty() && !enterFolder(line.options.folder)) return failureStatus;

  // Two in one folder would undo each other's saves: the second one leaves before it
  // takes the screen.
  std::optional<tutor::FolderLock> lock;
  try {
    pid_t holder = 0;
    lock = tutor::FolderLock::take(holder);
    if (!lock) {
      const std::string who = holder > 0 ? tutor::describeProcess(holder) : "another process";
      std::fprintf(stderr, "dendra: this folder is in use by %s; one dendra at a time works in a folder\n",
                   who.c_str());
      return failureStatus;
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "dendra: cannot lock the folder: %s\n", failure.what());
    return failureStatus;
  }
  // What a crash or someone else left, put right before the screen is taken, so that what
  // the user should know of it stays readable on the error output.
  for (const std::string& notice : tutor::recoverFileSets()) std::fprintf(stderr, "%s\n", notice.c_str());

  if (!line.options.exportArchive.empty() || !line.options.importArchive.empty()) return moveFolder(line.options);

  std::unique_ptr<console::TerminalDevice> device;
  try {
    // dendra has no F-keys: Esc and then a menu key, however quick, are both keys.
    console::TerminalOptions terminal;
    terminal.escapePrefix = console::EscapePrefix::twoKeys;
    terminal.graphics = line.options.graphics;
    device = console::TerminalDevice::open(terminal);
    console::Console console(*device);
    tutor::Tutor tutor(console);
    tutor.trainingPace = line.options.pace;
    tutor.trainingStopAt = line.options.stopAt;
    tutor::startUp(tutor);
    const int status = tutor::mainMenu(tutor);
    device->restore();
    return status;
  } catch (const tutor::RecoveryFailed& failure) {
    return stop(device.get(), failure.what());
  } catch (const tutor::UnfinishedSet& failure) {
    return stop(device.get(), failure.what());
  } catch (const std::exception& failure) {
    return stop(device.get(), std::string("dendra stopped: ") + failure.what());
  } catch (...) {
    return stop(device.get(), "dendra stopped after an unknown failure");
  }
}
