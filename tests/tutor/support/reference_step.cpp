#include "support/reference_step.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tutor::testing {

namespace {

float sigmoid(float s) { return static_cast<float>(1.0 / (std::exp(-static_cast<double>(s)) + 1.0)); }

}  // namespace

void ReferenceStep::startFrom(const Network& network) {
  for (int i = 1; i <= 4; ++i)
    for (int m = 1; m <= 5; ++m) iw[i][m] = network.inputLayerWeight[i][m];
  for (int m = 1; m <= 6; ++m)
    for (int o = 1; o <= 7; ++o) ow[m][o] = network.outputLayerWeight[m][o];
}

void ReferenceStep::step(const Patterns& patterns, int p) {
  for (int i = 1; i <= 3; ++i) in[i] = patterns.inputPattern[p][i];
  in[4] = 1;
  for (int m = 1; m <= 5; ++m) {
    ms[m] = 0;
    for (int i = 1; i <= 4; ++i) ms[m] = static_cast<float>(double(in[i]) * double(iw[i][m]) + double(ms[m]));
    mt[m] = sigmoid(ms[m]);
  }
  mt[6] = 1;
  for (int o = 1; o <= 7; ++o) {
    os[o] = 0;
    for (int m = 1; m <= 6; ++m) os[o] = static_cast<float>(double(mt[m]) * double(ow[m][o]) + double(os[o]));
    ot[o] = sigmoid(os[o]);
    err[o] = static_cast<float>(double(patterns.targetPattern[p][o]) - double(ot[o]));
  }
  for (int o = 1; o <= 7; ++o) {
    for (int m = 1; m <= 6; ++m) {
      const double y = ot[o];
      const double slope = y - y * y;
      oc[m][o] = static_cast<float>(slope * 4.0 * double(err[o]) * double(mt[m]));
      ow[m][o] = static_cast<float>(double(ow[m][o]) + double(oc[m][o]));
    }
  }
  const double factor = 0.5714286f;
  for (int m = 1; m <= 5; ++m) {
    cs[m] = 0;
    for (int o = 1; o <= 7; ++o) cs[m] = static_cast<float>(double(oc[m][o]) * factor + double(cs[m]));
  }
  for (int m = 1; m <= 5; ++m) {
    const double t = mt[m];
    for (int i = 1; i <= 4; ++i) {
      ic[i][m] = static_cast<float>((t - t * t) * double(cs[m]) * double(in[i]));
      iw[i][m] = static_cast<float>(double(iw[i][m]) + double(ic[i][m]));
    }
  }
}

std::string ReferenceStep::firstDifference(const Network& n) const {
  std::string found;
  const auto compare = [&found](const char* name, float value, float expected, int i, int j) {
    if (!found.empty() || std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(expected)) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s[%d]%s: %.9g (%08x), the reference %.9g (%08x)", name, i,
                  j ? ("[" + std::to_string(j) + "]").c_str() : "", double(value),
                  std::bit_cast<std::uint32_t>(value), double(expected), std::bit_cast<std::uint32_t>(expected));
    found = text;
  };
  for (int i = 1; i <= 4; ++i) compare("inputTransfer", n.inputTransfer[i], in[i], i, 0);
  for (int m = 1; m <= 5; ++m) compare("middleSum", n.middleSum[m], ms[m], m, 0);
  for (int m = 1; m <= 6; ++m) compare("middleTransfer", n.middleTransfer[m], mt[m], m, 0);
  for (int o = 1; o <= 7; ++o) {
    compare("outputSum", n.outputSum[o], os[o], o, 0);
    compare("outputTransfer", n.outputTransfer[o], ot[o], o, 0);
    compare("outputError", n.outputError[o], err[o], o, 0);
  }
  for (int o = 1; o <= 7; ++o)
    for (int m = 1; m <= 6; ++m) {
      compare("outputLayerChange", n.outputLayerChange[m][o], oc[m][o], m, o);
      compare("outputLayerWeight", n.outputLayerWeight[m][o], ow[m][o], m, o);
    }
  for (int m = 1; m <= 5; ++m) compare("changeSum", n.changeSum[m], cs[m], m, 0);
  for (int m = 1; m <= 5; ++m)
    for (int i = 1; i <= 4; ++i) {
      compare("inputLayerChange", n.inputLayerChange[i][m], ic[i][m], i, m);
      compare("inputLayerWeight", n.inputLayerWeight[i][m], iw[i][m], i, m);
    }
  return found;
}

}  // namespace tutor::testing
