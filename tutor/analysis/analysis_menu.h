#pragma once
// The numerical analysis menu, the way to its seven screens.

#include "tutor/tutor.h"

namespace tutor {

// Main-menu key "4": the numerical analysis menu and its seven screens; it leaves by going
// to the main menu.
[[noreturn]] void numericalAnalysisMenu(Tutor& tutor);

}  // namespace tutor
