#include "tutor/model/history_format.h"

#include <string>

namespace tutor {

void openHistoryFiles(HistoryChannels& channels) {
  for (int k = 1; k <= 5; ++k) channels.channel[k].open(std::string(historyFileNames[k - 1]));
}

void recordHistory(const Counters& counters, const Network& n, HistoryChannels& channels) {
  if (counters.trainingCycle > historyCycleLimit) return;
  channels.channel[1].appendLine(lineNumber(n.inputLayerWeight[1][1]));
  channels.channel[2].appendLine(lineNumber(n.middleTransfer[1]));
  channels.channel[3].appendLine(lineNumber(n.outputLayerWeight[1][1]));
  channels.channel[4].appendLine(lineNumber(n.outputTransfer[1]));
  channels.channel[5].appendLine(lineNumber(counters.averageError));
}

void closeHistoryFiles(HistoryChannels& channels) {
  for (int k = 1; k <= 5; ++k) channels.channel[k].closeChecked();
}

}  // namespace tutor
