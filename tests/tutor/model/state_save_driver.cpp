// Runs one save of the tutor's state files in FOLDER, for the kill test to kill at any
// instant: state_save_driver FOLDER save|adopt|train. The folder holds the state of
// cycle 5 (weights 5, five history lines) before; after, as the kill test expects:
//   save   STATUS of cycle 9, weights 9, the history untouched
//   adopt  zero STATUS, weights 9, the history emptied (keys 7 to 9)
//   train  three history lines appended (cycles 6 to 8), then STATUS of cycle 8, weights 9

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "tutor/model/history_format.h"
#include "tutor/model/state_format.h"

int main(int argc, char** argv) {
  using namespace tutor;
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
    } else if (operation == "train") {
      HistoryChannels channels;
      openHistoryFiles(channels);
      for (std::int16_t cycle = 6; cycle <= 8; ++cycle) {
        counters.trainingCycle = cycle;
        recordHistory(counters, network, channels);
      }
      closeHistoryFiles(channels);
      writeState(counters, network);
    } else {
      return 2;
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}
