#pragma once
#include "tutor/tutor.h"

namespace tutor {

// Main-menu key "3": quizzes the network on the seven mixtures; returns after a key.
// It arms no route and changes nothing of the network, the counters or the files.
void testScreen(Tutor& tutor);

// The quiz's own forward pass on the previous weights (each weight minus its last
// change) for inputs blue, red, yellow; returns the winning output neuron.
int quizAnswer(const Network& network, float blue, float red, float yellow);

}  // namespace tutor
