#pragma once
#include "tutor/tutor.h"

namespace tutor {

// Main-menu key "2": trains until a key or the cycle limit, then goes to the main menu.
[[noreturn]] void trainingRun(Tutor& tutor);

}  // namespace tutor
