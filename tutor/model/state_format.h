#pragma once
// STATUS and WEIGHTS, the saved state of a training run, as plain reads and writes: the
// counters and weights in, the files out, and back. They arm no error route: a failure
// is a console::Failure for the caller to route.
//
// STATUS is one line of the seven counters, e.g. «3,32001,2,5,1.25,.5,17».

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tutor/model/network.h"

namespace tutor {

class NumberReader;
class ReplacedFile;

inline constexpr std::string_view statusFileName = "STATUS";
inline constexpr std::string_view weightsFileName = "WEIGHTS";
// In channel order 1 to 5.
inline constexpr std::array<std::string_view, 5> historyFileNames = {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4",
                                                                     "ERRFUNC"};
inline constexpr std::array<std::string_view, 7> stateFileNames = {
    statusFileName,      weightsFileName,     historyFileNames[0], historyFileNames[1],
    historyFileNames[2], historyFileNames[3], historyFileNames[4]};

// The cycle whose end stops a training run.
constexpr int trainingCycleLimit = 32000;

// STATUS's pattern number: 0 before the first run, 1 to 7 the pattern last presented,
// 8 once a cycle's last pattern is done. A run resumed from an 8 at the limit cycle ends
// at once and saves 9 with the cycle past the limit: that pair is read back as it is, so
// the next run goes straight to the limit ending again.
constexpr int cycleDonePatternNumber = patternCount + 1;
constexpr int pastLimitPatternNumber = patternCount + 2;

// The seven fields of STATUS.
struct Counters {
  std::int16_t patternNumber = 0;
  std::int16_t trainingCycle = 0;
  std::int16_t trueThisCycle = 0;
  std::int16_t trueLastCycle = 0;
  float errorSum = 0;
  float averageError = 0;
  std::int16_t truthCycle = 0;
  bool operator==(const Counters&) const = default;
};

// Opens each of the seven state files for reading and closes it; fails on the first one
// missing. A file that is there but cannot be opened passes, for the load to report.
void checkStateFiles();

// The STATUS line, without its line end.
[[nodiscard]] std::string statusText(const Counters& counters);
// Reads the seven counters in file order; those read before a failure stay. A pattern
// number outside 0 to 8 is refused, but for 9 with a cycle past the limit: the training
// run would present a pattern that does not exist. So is a negative training cycle.
void readStatus(NumberReader& reader, Counters& counters);

// STATUS into the counters and WEIGHTS into the weights; numbers read before a failure
// stay in memory.
void readState(Counters& counters, Network& network);
// STATUS and WEIGHTS, replaced whole as one set.
void writeState(const Counters& counters, const Network& network);
// Zero STATUS, new random weights in `network` and in WEIGHTS, the five history files
// emptied: all seven replaced as one set.
void writeFreshState(Network& network);
// WEIGHTS from `network`, zero STATUS and the five history files emptied, as one set.
void writeAdoptedState(const Network& network);
// The five history files emptied, as one set.
void emptyHistoryFiles();

// The WEIGHTS layout, shared by the weight files: 62 lines, inputLayerWeight[i][m] (m
// fastest), then outputLayerWeight[m][o] (o fastest).
void writeWeightFile(const std::string& name, const Network& network);
void writeWeights(ReplacedFile& file, const Network& network);
// Reads 62 numbers into the weights in file order; those read before a failure stay.
void readWeights(NumberReader& reader, Network& network);

}  // namespace tutor
