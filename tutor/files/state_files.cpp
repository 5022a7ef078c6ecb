#include "tutor/files/state_files.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "console/failure.h"
#include "tutor/model/line_format.h"

namespace tutor {

void checkStateFiles() {
  for (std::string_view name : stateFileNames) {
    const std::string file(name);
    std::FILE* handle = std::fopen(file.c_str(), "rb");
    if (handle) {
      std::fclose(handle);
      continue;
    }
    // Only a missing file resets the set: one that is there but cannot be opened would
    // cost the other six their contents. loadState reports it instead.
    if (errno == ENOENT) throw console::Failure(console::Failure::Kind::file, "File not found", "open " + file);
  }
}

void writeWeightFile(const std::string& name, const Network& network) {
  ReplacedFile file(name);
  for (int i = 1; i <= inputCount; ++i) {
    for (int m = 1; m <= middleCount - 1; ++m) file.writeLine(lineNumber(network.inputLayerWeight[i][m]));
  }
  for (int m = 1; m <= middleCount; ++m) {
    for (int o = 1; o <= outputCount; ++o) file.writeLine(lineNumber(network.outputLayerWeight[m][o]));
  }
  file.commit();
}

void readWeights(NumberReader& reader, Network& network) {
  for (int i = 1; i <= inputCount; ++i) {
    for (int m = 1; m <= middleCount - 1; ++m) network.inputLayerWeight[i][m] = reader.readSingle();
  }
  for (int m = 1; m <= middleCount; ++m) {
    for (int o = 1; o <= outputCount; ++o) network.outputLayerWeight[m][o] = reader.readSingle();
  }
}

void writeZeroStatus() { replaceFile(std::string(statusFileName), std::vector<std::string>{"0,0,0,0,0,0,0"}); }

void emptyHistoryFiles() {
  for (std::string_view name : historyFileNames) replaceFile(std::string(name), std::vector<std::string>{});
}

void loadState(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  Counters& c = tutor.counters;
  {
    NumberReader status{std::string(statusFileName)};
    c.patternNumber = status.readInteger(0, patternCount + 1);
    c.trainingCycle = status.readInteger();
    c.trueThisCycle = status.readInteger();
    c.trueLastCycle = status.readInteger();
    c.errorSum = status.readSingle();
    c.averageError = status.readSingle();
    c.truthCycle = status.readInteger();
  }
  NumberReader weights{std::string(weightsFileName)};
  readWeights(weights, tutor.network);
}

void saveState(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  const Counters& c = tutor.counters;
  const std::string line = lineNumber(c.patternNumber) + "," + lineNumber(c.trainingCycle) + "," +
                           lineNumber(c.trueThisCycle) + "," + lineNumber(c.trueLastCycle) + "," +
                           lineNumber(c.errorSum) + "," + lineNumber(c.averageError) + "," + lineNumber(c.truthCycle);
  replaceFile(std::string(statusFileName), std::vector<std::string>{line});
  writeWeightFile(std::string(weightsFileName), tutor.network);
}

void resetStateFiles(Tutor& tutor) {
  tutor.armErrorTrap(ErrorRoute::UnexpectedCondition);
  writeZeroStatus();
  drawRandomWeights(tutor.network);
  writeWeightFile(std::string(weightsFileName), tutor.network);
  emptyHistoryFiles();
}

}  // namespace tutor
