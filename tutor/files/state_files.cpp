#include "tutor/files/state_files.h"

namespace tutor {

void checkStateFiles(Tutor& tutor) {
  tutor.console.presentBeforeWork();
  checkStateFiles();
}

void loadState(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  tutor.console.presentBeforeWork();
  readState(tutor.counters, tutor.network);
}

void saveState(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  tutor.console.presentBeforeWork();
  writeState(tutor.counters, tutor.network);
}

}  // namespace tutor
