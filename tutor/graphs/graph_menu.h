#pragma once
// The graph menu, the way to the five history graphs.

#include "tutor/tutor.h"

namespace tutor {

// Main-menu key "5": the graph menu and the five history graphs; it leaves by going to the
// main menu.
[[noreturn]] void graphMenu(Tutor& tutor);

}  // namespace tutor
