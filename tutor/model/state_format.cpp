#include "tutor/model/state_format.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/input_file.h"
#include "tutor/model/file_set.h"
#include "tutor/model/line_format.h"

namespace tutor {

void checkStateFiles() {
  for (std::string_view name : stateFileNames) {
    const std::string file(name);
    const console::InputFile opened = console::openInputFile(file);
    if (opened.file != nullptr) std::fclose(opened.file);
    // Only a missing file resets the set: one that is there but cannot be opened (or is
    // no regular file) would cost the other six their contents. The load reports it.
    if (opened.problem == console::InputFile::Problem::missing)
      throw console::Failure(console::Failure::Kind::file, "File not found", "open " + file);
  }
}

std::string statusText(const Counters& c) {
  return lineNumber(c.patternNumber) + "," + lineNumber(c.trainingCycle) + "," + lineNumber(c.trueThisCycle) + "," +
         lineNumber(c.trueLastCycle) + "," + lineNumber(c.errorSum) + "," + lineNumber(c.averageError) + "," +
         lineNumber(c.truthCycle);
}

void readStatus(NumberReader& status, Counters& c) {
  c.patternNumber = status.readInteger(0, pastLimitPatternNumber);
  // No run counts its cycles down: a negative cycle would cut the history to nothing and
  // then record past its 1000 lines.
  c.trainingCycle = status.readInteger(0);
  if (c.patternNumber == pastLimitPatternNumber && c.trainingCycle <= trainingCycleLimit) {
    throw console::Failure(console::Failure::Kind::data, "Bad file data",
                           "number 1 of " + status.name() + " \"" + std::to_string(c.patternNumber) +
                               "\" (past the last pattern before the cycle limit)");
  }
  c.trueThisCycle = status.readInteger();
  c.trueLastCycle = status.readInteger();
  c.errorSum = status.readSingle();
  c.averageError = status.readSingle();
  c.truthCycle = status.readInteger();
}

void writeWeights(ReplacedFile& file, const Network& network) {
  for (int i = 1; i <= inputCount; ++i) {
    for (int m = 1; m <= middleCount - 1; ++m) file.writeLine(lineNumber(network.inputLayerWeight[i][m]));
  }
  for (int m = 1; m <= middleCount; ++m) {
    for (int o = 1; o <= outputCount; ++o) file.writeLine(lineNumber(network.outputLayerWeight[m][o]));
  }
}

void writeWeightFile(const std::string& name, const Network& network) {
  ReplacedFile file(name);
  writeWeights(file, network);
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

void readState(Counters& counters, Network& network) {
  {
    NumberReader status{std::string(statusFileName)};
    readStatus(status, counters);
  }
  NumberReader weights{std::string(weightsFileName)};
  readWeights(weights, network);
}

void writeState(const Counters& counters, const Network& network) {
  FileSet set;
  set.add(std::string(statusFileName)).writeLine(statusText(counters));
  writeWeights(set.add(std::string(weightsFileName)), network);
  set.commit();
}

void writeAdoptedState(const Network& network) {
  FileSet set;
  writeWeights(set.add(std::string(weightsFileName)), network);
  set.add(std::string(statusFileName)).writeLine(statusText(Counters{}));
  for (std::string_view name : historyFileNames) set.add(std::string(name));
  set.commit();
}

void emptyHistoryFiles() {
  FileSet set;
  for (std::string_view name : historyFileNames) set.add(std::string(name));
  set.commit();
}

void writeFreshState(Network& network) {
  drawRandomWeights(network);
  writeAdoptedState(network);
}

}  // namespace tutor
