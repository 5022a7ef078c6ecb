#pragma once
// STATUS and WEIGHTS as the screens use them: each arms its error route, then reads or
// writes through the state format. Every file operation a screen calls presents the screen
// first (Console::presentBeforeWork): the program does not poll while it lasts.

#include "tutor/model/state_format.h"
#include "tutor/tutor.h"

namespace tutor {

// Whether all seven state files are there (Failure when not), under the route armed.
void checkStateFiles(Tutor& tutor);
// Arms UnexpectedCondition; reads STATUS into the counters and WEIGHTS into the weights.
// Numbers read before a failure stay in memory.
void loadState(Tutor& tutor);
// Arms UnexpectedCondition; writes STATUS and WEIGHTS, each replaced whole.
void saveState(Tutor& tutor);
// resetStateFiles, the reset routes' recovery, is in tutor/screen_base/error_trap.h.

}  // namespace tutor
