#pragma once
// Analysis screens 4 and 5: the transfer value of one chosen middle or output neuron
// worked through from its inputs to the sigmoid. Each returns to the analysis menu.

#include "tutor/tutor.h"

namespace tutor {

void showMiddleCalculation(Tutor& tutor);
void showOutputCalculation(Tutor& tutor);

}  // namespace tutor
