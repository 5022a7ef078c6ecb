#include "tutor/shell/start_up.h"

#include "console/failure.h"
#include "tutor/files/state_files.h"
#include "tutor/model/file_set.h"
#include "tutor/model/history_format.h"
#include "tutor/model/patterns.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/shell/text_pages.h"

namespace tutor {

void startUp(Tutor& tutor) {
  console::Console& console = tutor.console;
  try {
    try {
      console.setColours(0, 0, 0);
      console.clearScreen();
      buildPatternTables(tutor.patterns);
      // What a crash left: a set of files half replaced is finished, temporaries go. The
      // program has done so before it took the screen, to tell what it set aside; this
      // finds nothing then.
      tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
      recoverFileSets();
      tutor.armErrorTrap(ErrorRoute::StartupReset);
      checkStateFiles(tutor);
      loadState(tutor);
      // Lines a crash left beyond what STATUS records go too.
      reconcileHistory(tutor.counters);
      tutor.untrainedFlag = true;
    } catch (const console::Failure& failure) {
      // StartupReset recreates the files, sets the flag and returns: on to the version screen.
      recover(tutor, failure);
    }
    try {
      showVersionScreen(console);
    } catch (const console::Failure& failure) {
      recover(tutor, failure);
    }
  } catch (const GoToMainMenu&) {
  }
}

}  // namespace tutor
