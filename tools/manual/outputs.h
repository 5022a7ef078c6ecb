#pragma once
// What the generator makes for the manual (figures, shipped weight files, passages of the
// text) and the small helpers that every part of it formats numbers and screens with.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/manual/diagrams.h"
#include "tools/manual/generated_text.h"
#include "tools/manual/session.h"
#include "tutor/model/network.h"

namespace manual {

struct Outputs {
  std::map<std::string, std::string> figures;  // file name under figures/ -> content
  std::map<std::string, std::string> weights;  // file name under weights/ -> content
  Blocks blocks;
};

std::string trimmed(std::string text);
// `value` through the screens' number mask, without the blanks around it.
std::string masked(std::string_view mask, double value);
// The screen as a figure named `name`.svg.
void addScreen(Outputs& out, const std::string& name, const Moment& moment, const std::string& title);
// The text of one row of a screen (code page 437 as UTF-8), from `first` to `last`, trimmed.
std::string screenText(const Moment& moment, int row, int first = 1, int last = 80);

// How screens 4 and 5 work out the transfer value of one neuron of a layer from its
// sources: each source's value t, the weight w as it stood during the forward pass, the
// sum and the value.
struct Working {
  Layer layer;
  Layer sourceLayer;
  std::vector<std::string> names;  // from 1
  std::vector<float> t;
  std::vector<double> w;  // the difference at full precision, as the screens multiply it
  float sum;
  float value;
};

Working middleWorking(const tutor::Network& n, int m);
Working outputWorking(const tutor::Network& n, int o);
// The working as a block of the manual, line by line as the screen has it.
std::string workingText(const Working& working);

}  // namespace manual
