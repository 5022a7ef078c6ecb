// Runs one save of the tutor's state files in FOLDER, for the kill test to kill at any
// instant and the fault tests to fail a call of: state_save_driver FOLDER OPERATION. The
// folder holds the state of cycle 5 (weights 5, five history lines) before; after, as the
// tests expect:
//   save     STATUS of cycle 9, weights 9, the history untouched
//   adopt    zero STATUS, weights 9, the history emptied (keys 7 to 9)
//   train    three history lines appended (cycles 6 to 8), then STATUS of cycle 8, weights 9
//   weights  WEIGHTS3 of weights 9 (key 6)
//   adopt-then-train  adopt; should it fail as the error trap routes it, train all the same,
//            as the user who goes on does
//   start    what the program's start does before it reads: the recovery (its messages to
//            the error output), then the history cut back to STATUS
// Exit status 0, 1 for a failure, 3 for a set that could not be finished.

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "console/failure.h"
#include "tutor/model/file_set.h"
#include "tutor/model/history_format.h"
#include "tutor/model/line_format.h"
#include "tutor/model/state_format.h"

namespace {

using namespace tutor;

void train(Counters& counters, const Network& network) {
  HistoryChannels channels;
  openHistoryFiles(channels);
  for (std::int16_t cycle = 6; cycle <= 8; ++cycle) {
    counters.trainingCycle = cycle;
    recordHistory(counters, network, channels);
  }
  closeHistoryFiles(channels);
  writeState(counters, network);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || ::chdir(argv[1]) != 0) return 2;
  const std::string_view operation = argv[2];
  Network network;
  for (auto& row : network.inputLayerWeight) row.fill(9);
  for (auto& row : network.outputLayerWeight) row.fill(9);
  Counters counters;
  counters.patternNumber = 3;
  try {
    if (operation == "save") {
      counters.trainingCycle = 9;
      writeState(counters, network);
    } else if (operation == "adopt") {
      writeAdoptedState(network);
    } else if (operation == "weights") {
      writeWeightFile("WEIGHTS3", network);
    } else if (operation == "adopt-then-train") {
      try {
        writeAdoptedState(network);
      } catch (const console::Failure&) {
      }
      train(counters, network);
    } else if (operation == "start") {
      for (const std::string& notice : recoverFileSets()) std::fprintf(stderr, "%s\n", notice.c_str());
      NumberReader status("STATUS");
      readStatus(status, counters);
      reconcileHistory(counters);
    } else if (operation == "train") {
      train(counters, network);
    } else {
      return 2;
    }
  } catch (const UnfinishedSet& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 3;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}
