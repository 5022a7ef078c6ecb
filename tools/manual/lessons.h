#pragma once
// The lesson paths of the manual: every lesson's keys run through the real programs, and
// what the learner should see (pictures, numbers, the answers of the teacher's section)
// taken from those runs.

#include <string>

#include "chart/element_record.h"
#include "tools/manual/outputs.h"

namespace manual {

// Needs the shipped starts in out.weights (WEIGHTS1 a good one, WEIGHTS2 a bad one).
void dendraLessons(Outputs& out);
void kemtabLessons(Outputs& out, const std::string& elementFile, const std::string& chartPicture);

// The worked calculation of screen 6 for the connection from middle neuron m to output
// neuron o, whose target was `target`; and of screen 7 for input i to middle neuron m.
std::string outputChangeText(const tutor::Network& n, int m, int o, int target);
std::string inputChangeText(const tutor::Network& n, int i, int m);

// The printed report on an element as lines of text, the form feed named.
std::string reportText(const chart::ElementRecord& record);

}  // namespace manual
