#include "tools/manual/outputs.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "console/cp437.h"
#include "console/number_text.h"
#include "tools/manual/screen_picture.h"

namespace manual {

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string masked(std::string_view mask, double value) { return trimmed(console::maskedText(mask, value)); }

void addScreen(Outputs& out, const std::string& name, const Moment& moment, const std::string& title) {
  out.figures[name + ".svg"] = moment.graphics ? graphicsScreenPicture(moment.picture, title)
                                               : textScreenPicture(moment.text, moment.border, title);
}

std::string screenText(const Moment& moment, int row, int first, int last) {
  return console::cp437ToUtf8(trimmed(moment.text.text(row, first, last)));
}

Working middleWorking(const tutor::Network& n, int m) {
  Working working{Layer::middle,
                  Layer::input,
                  {"", "input 1 blue", "input 2 red", "input 3 yellow", "input 4 bias"},
                  {0},
                  {0},
                  n.middleSum[m],
                  n.middleTransfer[m]};
  for (int i = 1; i <= tutor::inputCount; ++i) {
    working.t.push_back(n.inputTransfer[i]);
    working.w.push_back(tutor::inputWeightBeforeChange(n, i, m));
  }
  return working;
}

Working outputWorking(const tutor::Network& n, int o) {
  Working working{Layer::output,
                  Layer::middle,
                  {"", "middle 1", "middle 2", "middle 3", "middle 4", "middle 5", "middle 6 bias"},
                  {0},
                  {0},
                  n.outputSum[o],
                  n.outputTransfer[o]};
  for (int m = 1; m <= tutor::middleCount; ++m) {
    working.t.push_back(n.middleTransfer[m]);
    working.w.push_back(tutor::outputWeightBeforeChange(n, m, o));
  }
  return working;
}

std::string workingText(const Working& working) {
  std::ostringstream text;
  text << "```\n";
  for (std::size_t k = 1; k < working.t.size(); ++k) {
    char line[160];
    std::snprintf(line, sizeof line, "%-14s  %s x %12s = %12s\n", working.names[k].c_str(),
                  masked("#.########", working.t[k]).c_str(),
                  masked("+##.########", static_cast<float>(working.w[k])).c_str(),
                  masked("+##.########", static_cast<float>(working.w[k] * working.t[k])).c_str());
    text << line;
  }
  text << "                                               sum = " << masked("+##.########", working.sum) << "\n";
  text << "transfer value = 1 / (1 + 1 / EXP(" << masked("+#.####", working.sum) << ")) = 1 / (1 + "
       << masked("#.######", 1 / std::exp(double(working.sum))) << ") = " << masked("#.####", working.value)
       << "\n```\n";
  return text.str();
}


}  // namespace manual
