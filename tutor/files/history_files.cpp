#include "tutor/files/history_files.h"

namespace tutor {

void openHistoryFiles(Tutor& tutor, HistoryChannels& channels) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  tutor.console.presentBeforeWork();
  openHistoryFiles(channels);
}

void closeHistoryFiles(Tutor& tutor, HistoryChannels& channels) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  tutor.console.presentBeforeWork();
  closeHistoryFiles(channels);
}

void recordHistory(Tutor& tutor, HistoryChannels& channels) {
  tutor.console.presentBeforeWork();
  recordHistory(tutor.counters, tutor.network, channels);
}

}  // namespace tutor
