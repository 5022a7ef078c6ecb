#include "tools/manual/random_starts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "console/failure.h"
#include "tools/manual/svg.h"
#include "tutor/model/network.h"
#include "tutor/model/patterns.h"

namespace manual {
namespace {

constexpr char font[] = "font-family=\"DejaVu Sans,Helvetica,Arial,sans-serif\"";

// One run as the training screen makes it: each pattern's forward pass and learning step,
// the answer counted right when the winning output is the pattern's own. `rightIn[c]` gets
// the right answers of cycle c.
StartOutcome trainToTheLimit(double seed, const tutor::Patterns& patterns, int limit, std::vector<int>& rightIn) {
  StartOutcome outcome;
  outcome.seed = seed;
  tutor::Network network;
  tutor::drawRandomWeights(network, seed);
  rightIn.assign(static_cast<std::size_t>(limit) + 1, 0);
  try {
    for (int cycle = 1; cycle <= limit; ++cycle) {
      int right = 0;
      for (int p = 1; p <= tutor::patternCount; ++p) {
        tutor::forwardPass(network, patterns, p);
        tutor::learningStep(network);
        if (tutor::winningOutput(network.outputTransfer) == p) ++right;
      }
      rightIn[static_cast<std::size_t>(cycle)] = right;
      if (right == tutor::patternCount && outcome.truthCycle == 0) outcome.truthCycle = cycle;
      outcome.lastRight = right;
      outcome.cycles = cycle;
    }
  } catch (const console::Failure&) {
    // The training screen shows WEIGHT SIZES RESULT IN DIVISION BY ZERO here.
    outcome.overflowed = true;
  }
  return outcome;
}

}  // namespace

std::vector<double> manualSeeds(int count) {
  std::vector<double> seeds;
  for (int k = 0; k < count; ++k) seeds.push_back(600.5 + 857.25 * k);
  return seeds;
}

StartStatistics measureRandomStarts(const std::vector<double>& seeds, int limit, int threads) {
  tutor::Patterns patterns;
  tutor::buildPatternTables(patterns);
  StartStatistics statistics;
  statistics.limit = limit;
  statistics.outcomes.resize(seeds.size());
  std::vector<std::vector<int>> rightIn(seeds.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k = next++; k < seeds.size(); k = next++) {
      statistics.outcomes[k] = trainToTheLimit(seeds[k], patterns, limit, rightIn[k]);
    }
  };
  std::vector<std::thread> workers;
  for (int t = 1; t < std::max(1, threads); ++t) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();

  statistics.allRightIn.assign(static_cast<std::size_t>(limit) + 1, 0);
  statistics.reachedBy.assign(static_cast<std::size_t>(limit) + 1, 0);
  for (std::size_t k = 0; k < seeds.size(); ++k) {
    const StartOutcome& outcome = statistics.outcomes[k];
    for (int cycle = 1; cycle <= limit; ++cycle) {
      const auto c = static_cast<std::size_t>(cycle);
      if (rightIn[k][c] == tutor::patternCount) ++statistics.allRightIn[c];
      if (outcome.truthCycle != 0 && outcome.truthCycle <= cycle) ++statistics.reachedBy[c];
    }
  }
  return statistics;
}

std::string randomStartsFigure(const StartStatistics& statistics, std::string_view title) {
  constexpr double width = 760, left = 70, right = 730, top = 20, bottom = 320;
  constexpr double keyTop = bottom + 72, keyLine = 22;
  const double height = keyTop + keyLine * 2 + 6;
  const double decades = std::log10(static_cast<double>(statistics.limit));
  auto px = [&](double cycle) { return left + std::log10(cycle) / decades * (right - left); };
  auto py = [&](double share) { return bottom - share * (bottom - top); };
  const double runs = static_cast<double>(statistics.outcomes.size());

  Svg svg(width, height, title);
  svg.rect(0, 0, width, height, "#FFFFFF");
  const std::string small = std::string(font) + " font-size=\"12\" fill=\"#333333\"";
  for (const int cycle : {1, 10, 100, 1000, 10000}) {
    svg.line(px(cycle), top, px(cycle), bottom, cycle == 1 ? "#888888" : "#E0E0E0", 1);
    svg.text(px(cycle), bottom + 18, std::to_string(cycle), small + " text-anchor=\"middle\"");
  }
  svg.line(px(statistics.limit), top, px(statistics.limit), bottom, "#888888", 1);
  svg.text(px(statistics.limit), bottom + 18, std::to_string(statistics.limit), small + " text-anchor=\"end\"");
  for (int tenth = 0; tenth <= 10; tenth += 2) {
    svg.line(left, py(tenth / 10.0), right, py(tenth / 10.0), tenth == 0 ? "#888888" : "#E0E0E0", 1);
    svg.text(left - 8, py(tenth / 10.0) + 4, std::to_string(tenth * 10) + "%", small + " text-anchor=\"end\"");
  }
  svg.text((left + right) / 2, bottom + 42, "training cycle (each step to the right is ten times as many)",
           std::string(font) + " font-size=\"14\" text-anchor=\"middle\"");

  // Points at even steps along the scale, each the share at that very cycle.
  std::string now, reached;
  int previous = 0;
  for (int step = 0; step <= 400; ++step) {
    const int cycle = std::clamp(static_cast<int>(std::lround(std::pow(10.0, decades * step / 400))), 1,
                                 statistics.limit);
    if (cycle == previous) continue;
    previous = cycle;
    const auto c = static_cast<std::size_t>(cycle);
    now += (now.empty() ? "" : " ") + number(px(cycle)) + "," + number(py(statistics.allRightIn[c] / runs));
    reached += (reached.empty() ? "" : " ") + number(px(cycle)) + "," + number(py(statistics.reachedBy[c] / runs));
  }
  svg.add("<polyline fill=\"none\" stroke=\"#1F4E9A\" stroke-width=\"2.5\" points=\"" + reached + "\"/>");
  svg.add("<polyline fill=\"none\" stroke=\"#C0392B\" stroke-width=\"2\" points=\"" + now + "\"/>");

  const std::string keyText = std::string(font) + " font-size=\"14\"";
  svg.line(left + 14, keyTop - 5, left + 50, keyTop - 5, "#1F4E9A", 2.5);
  svg.text(left + 58, keyTop, "had all seven right in some cycle by then (a truth cycle)", keyText);
  svg.line(left + 14, keyTop + keyLine - 5, left + 50, keyTop + keyLine - 5, "#C0392B", 2);
  svg.text(left + 58, keyTop + keyLine, "has all seven right in this very cycle; below the blue: lost it again",
           keyText);
  return svg.str();
}

}  // namespace manual
