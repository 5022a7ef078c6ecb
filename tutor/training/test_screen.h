#pragma once
// The test screen: the seven mixtures put to the network as it stood before its last
// change, with its answers and score.

#include "tutor/tutor.h"

namespace tutor {

// Main-menu key "3": quizzes the network on the seven mixtures; after a key it goes to
// the main menu. It arms no route and changes nothing of the network, the counters or
// the files.
[[noreturn]] void testScreen(Tutor& tutor);

}  // namespace tutor
