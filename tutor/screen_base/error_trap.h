#pragma once
// The error trap: one armed route at a time decides what a failure does.

#include <stdexcept>
#include <string>
#include <string_view>

#include "console/failure.h"
#include "tutor/tutor.h"

namespace tutor {

// A failure that happened while a recovery ran: it is not routed again; main restores
// the terminal, prints the message and ends the program.
class RecoveryFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs the armed route's recovery for `failure`. The two reset routes recover in place
// and return, so the caller carries on; every other route ends by going to the main
// menu (throws GoToMainMenu). A failure inside the recovery throws RecoveryFailed.
// Call it once the failing activity has unwound, so that the files it held are closed.
void recover(Tutor& tutor, const console::Failure& failure);

// The recovery of the two reset routes: arms UnexpectedCondition; zero STATUS, new random
// weights in memory and in WEIGHTS, the five history files emptied. The counters in memory
// stay as they are.
void resetStateFiles(Tutor& tutor);

// The two-line message screen of UnexpectedCondition, DivisionByZero and NoColorGraphics;
// goes to the main menu. A `note` (why a save was refused) goes centred on row 16.
[[noreturn]] void errorScreen(Tutor& tutor, std::string_view text, int column, std::string_view note = {});

}  // namespace tutor
