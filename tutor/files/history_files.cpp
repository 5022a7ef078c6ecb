#include "tutor/files/history_files.h"

#include <string>

#include "tutor/files/state_files.h"

namespace tutor {

void openHistoryFiles(Tutor& tutor, HistoryChannels& channels) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  for (int k = 1; k <= 5; ++k) channels.channel[k].open(std::string(historyFileNames[k - 1]));
}

void recordHistory(const Tutor& tutor, HistoryChannels& channels) {
  if (tutor.counters.trainingCycle > historyCycleLimit) return;
  const Network& n = tutor.network;
  channels.channel[1].appendLine(lineNumber(n.inputLayerWeight[1][1]));
  channels.channel[2].appendLine(lineNumber(n.middleTransfer[1]));
  channels.channel[3].appendLine(lineNumber(n.outputLayerWeight[1][1]));
  channels.channel[4].appendLine(lineNumber(n.outputTransfer[1]));
  channels.channel[5].appendLine(lineNumber(tutor.counters.averageError));
}

void closeHistoryFiles(Tutor& tutor, HistoryChannels& channels) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  for (int k = 1; k <= 5; ++k) channels.channel[k].closeChecked();
}

}  // namespace tutor
