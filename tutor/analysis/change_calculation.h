#pragma once
// Analysis screens 6 and 7: how the last learning step changed one designated output
// layer or input layer weight. Each returns to the analysis menu.

#include "console/console.h"
#include "tutor/tutor.h"

namespace tutor {

void showOutputChangeCalculation(Tutor& tutor);
void showInputChangeCalculation(Tutor& tutor);

// The single-line box over rows 13 to 22, columns 25 to 59, in which the connection is
// designated; lines only, the inside is left as it is.
void designationBox(console::Console& console);

}  // namespace tutor
