#include "tutor/files/state_files.h"

namespace tutor {

void loadState(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  readState(tutor.counters, tutor.network);
}

void saveState(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  writeState(tutor.counters, tutor.network);
}

void resetStateFiles(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  writeFreshState(tutor.network);
}

}  // namespace tutor
