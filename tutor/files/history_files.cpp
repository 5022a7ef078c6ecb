#include "tutor/files/history_files.h"

namespace tutor {

void openHistoryFiles(Tutor& tutor, HistoryChannels& channels) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  openHistoryFiles(channels);
}

void closeHistoryFiles(Tutor& tutor, HistoryChannels& channels) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  closeHistoryFiles(channels);
}

}  // namespace tutor
