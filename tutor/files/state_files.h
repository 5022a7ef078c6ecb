#pragma once
// STATUS, WEIGHTS and the five history files as one set of state files.

#include <array>
#include <string>
#include <string_view>

#include "tutor/tutor.h"

namespace tutor {

class NumberReader;

inline constexpr std::string_view statusFileName = "STATUS";
inline constexpr std::string_view weightsFileName = "WEIGHTS";
// In channel order 1 to 5.
inline constexpr std::array<std::string_view, 5> historyFileNames = {"GRAPHS1", "GRAPHS2", "GRAPHS3", "GRAPHS4",
                                                                     "ERRFUNC"};
inline constexpr std::array<std::string_view, 7> stateFileNames = {"STATUS",  "WEIGHTS", "GRAPHS1", "GRAPHS2",
                                                                   "GRAPHS3", "GRAPHS4", "ERRFUNC"};

// Opens each of the seven state files for reading and closes it; fails on the first one
// missing. A file that is there but cannot be opened passes, for the load to report.
// Arms nothing.
void checkStateFiles();
// Arms UnexpectedCondition; reads STATUS into the counters and WEIGHTS into the weights.
// Numbers read before a failure stay in memory. A pattern number outside 0 to 8 is
// refused: the training run would present a pattern that does not exist.
void loadState(Tutor& tutor);
// Arms UnexpectedCondition; writes STATUS and WEIGHTS, each replaced whole.
void saveState(Tutor& tutor);
// Arms UnexpectedCondition; zero STATUS, new random weights in memory and in WEIGHTS,
// the five history files emptied. The counters in memory stay as they are.
void resetStateFiles(Tutor& tutor);

// The WEIGHTS layout, shared by the weight files: 62 lines, inputLayerWeight[i][m] (m
// fastest), then outputLayerWeight[m][o] (o fastest).
void writeWeightFile(const std::string& name, const Network& network);
// Reads 62 numbers into the weights in file order; those read before a failure stay.
void readWeights(NumberReader& reader, Network& network);
// STATUS as the one line «0,0,0,0,0,0,0».
void writeZeroStatus();
// Each history file created afresh, empty, in channel order.
void emptyHistoryFiles();

}  // namespace tutor
