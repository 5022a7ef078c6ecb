#pragma once
#include "tutor/tutor.h"

namespace tutor {

// Main-menu key "3": quizzes the network on the seven mixtures; returns after a key.
void testScreen(Tutor& tutor);

}  // namespace tutor
