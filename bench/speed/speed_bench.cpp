// The speed table: every figure beside its yardstick, measured in one run of one process,
// the two sides of each comparison taking turns in short rounds so that a change in the
// machine's load falls on both alike. Each ratio is the median of the rounds' ratios, with
// the least and the greatest of them.
//   - the learning step (trainingStep: forwardPass and learningStep as a training run takes
//     them) beside the plain reference of the same arithmetic (the tests' reference step,
//     compiled here optimised) and FANN's incremental training of the same 3-5-7 network
//     with the linear error function and the same learning factor; and the bits of the
//     step beside the reference's;
//   - a whole training run, fresh state to the cycle limit, of the real dendra on a
//     pseudo-terminal at 80 x 25 (its CPU time), and of the screen model on a null device,
//     beside the bare loop (the same steps, counters, history lines and files, no screen);
//   - kemtab's arrow key end to end on a pseudo-terminal: CPU time and write() calls,
//     beside a trivial program that reads the key and writes a frame of the same size;
//   - start-up to the first full screen of dendra and kemtab beside a trivial ncurses
//     program, and the programs' peak memory at 80 x 25 and on a large terminal.
// --in-process-only leaves the programs on a pseudo-terminal out; --step-only measures the
// learning step alone; --programs-only the programs on a pseudo-terminal alone.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/speed/program_run.h"
#include "console/console.h"
#include "support/reference_step.h"
#include "tutor/files/history_files.h"
#include "tutor/files/state_files.h"
#include "tutor/model/network.h"
#include "tutor/model/patterns.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/training/training_screen.h"

#ifdef SPEED_BENCH_FANN
#include <fann.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every step measure starts from these weights, so the project's step and the reference
// walk the same values.
constexpr double startSeed = 43200.5;
constexpr long runSteps = long{tutor::trainingCycleLimit} * tutor::patternCount;

std::string format(const char* pattern, auto... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

// ---- rounds ----

// CPU time of the calling thread, in nanoseconds.
double threadNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// One side of a comparison: does one block of its work and answers what the block cost.
using Block = std::function<double()>;

// `rounds` rounds in which every side does one block, the side that goes first turning
// from round to round; each side's costs, round by round.
std::vector<std::vector<double>> takeTurns(int rounds, const std::vector<Block>& sides) {
  std::vector<std::vector<double>> costs(sides.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < sides.size(); ++k) {
      const std::size_t side = (k + static_cast<std::size_t>(round)) % sides.size();
      costs[side].push_back(sides[side]());
    }
  }
  return costs;
}

double median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The ratios a[r] / b[r] of the rounds: their median, least and greatest.
struct Ratio {
  double median = NAN, least = NAN, greatest = NAN;
  std::size_t rounds = 0;
};

Ratio ratioOf(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (std::size_t r = 0; r < std::min(a.size(), b.size()); ++r) ratios.push_back(a[r] / b[r]);
  Ratio ratio;
  if (ratios.empty()) return ratio;
  ratio.median = median(ratios);
  ratio.least = *std::min_element(ratios.begin(), ratios.end());
  ratio.greatest = *std::max_element(ratios.begin(), ratios.end());
  ratio.rounds = ratios.size();
  return ratio;
}

std::string ratioText(const Ratio& ratio) {
  if (ratio.rounds == 0) return "not measured";
  return format("%.2fx (median of %zu rounds; %.2f-%.2fx)", ratio.median, ratio.rounds, ratio.least, ratio.greatest);
}

// ---- the learning step ----

constexpr int stepsPerBlock = 4000;

// Steps pattern after pattern from the start weights, back to them after a whole run's
// steps, so every figure stands for the values of a run.
class StepSide {
 public:
  StepSide() { tutor::buildPatternTables(patterns_); }
  virtual ~StepSide() = default;

  // The CPU time of a block of steps, per step, in nanoseconds.
  double block() {
    const double before = threadNanoseconds();
    for (int k = 0; k < stepsPerBlock; ++k) {
      if (steps_ % runSteps == 0) restart();
      ++steps_;
      p_ = p_ % tutor::patternCount + 1;
      step(p_);
    }
    return (threadNanoseconds() - before) / stepsPerBlock;
  }

 protected:
  virtual void restart() = 0;
  virtual void step(int p) = 0;
  tutor::Patterns patterns_;

 private:
  int p_ = 0;
  long steps_ = 0;
};

class ProjectSteps : public StepSide {
  tutor::Network network_;
  void restart() override {
    network_ = {};
    tutor::drawRandomWeights(network_, startSeed);
  }
  void step(int p) override { tutor::trainingStep(network_, patterns_, p); }
};

class ReferenceSteps : public StepSide {
  tutor::testing::ReferenceStep reference_;
  void restart() override {
    tutor::Network start;
    tutor::drawRandomWeights(start, startSeed);
    reference_ = {};
    reference_.startFrom(start);
  }
  void step(int p) override { reference_.step(patterns_, p); }
};

#ifdef SPEED_BENCH_FANN
// FANN's incremental training of the same network on the same patterns: sigmoid neurons
// (1 / (1 + e^-sum) at FANN's standard steepness), the linear error function (target minus
// output, as the network's step uses it) and the learning factor 4 of the output changes.
class FannSteps : public StepSide {
 public:
  FannSteps() {
    for (int p = 1; p <= 7; ++p) {
      for (int i = 1; i <= 3; ++i) inputs_[p][i - 1] = patterns_.inputPattern[p][i];
      for (int o = 1; o <= 7; ++o) targets_[p][o - 1] = patterns_.targetPattern[p][o];
    }
    ann_ = fann_create_standard(3, 3, 5, 7);
    fann_set_training_algorithm(ann_, FANN_TRAIN_INCREMENTAL);
    fann_set_activation_function_hidden(ann_, FANN_SIGMOID);
    fann_set_activation_function_output(ann_, FANN_SIGMOID);
    fann_set_train_error_function(ann_, FANN_ERRORFUNC_LINEAR);
    fann_set_learning_rate(ann_, 4.0f);
  }
  ~FannSteps() override { fann_destroy(ann_); }
  FannSteps(const FannSteps&) = delete;
  FannSteps& operator=(const FannSteps&) = delete;

 private:
  void restart() override { fann_randomize_weights(ann_, -1, 1); }
  void step(int p) override { fann_train(ann_, inputs_[p], targets_[p]); }
  struct fann* ann_ = nullptr;
  fann_type inputs_[8][3]{};
  fann_type targets_[8][7]{};
};
#endif

struct StepFigures {
  double project = NAN, reference = NAN, fann = NAN;  // nanoseconds per step, medians
  Ratio toReference, fannToProject;
};

StepFigures measureSteps(int rounds) {
  ProjectSteps project;
  ReferenceSteps reference;
  std::vector<Block> sides = {[&] { return project.block(); }, [&] { return reference.block(); }};
#ifdef SPEED_BENCH_FANN
  FannSteps fann;
  sides.push_back([&] { return fann.block(); });
#endif
  // A first round of each, to warm the caches and the branch predictors.
  for (const Block& side : sides) side();
  const auto costs = takeTurns(rounds, sides);
  StepFigures figures;
  figures.project = median(costs[0]);
  figures.reference = median(costs[1]);
  figures.toReference = ratioOf(costs[0], costs[1]);
  if (costs.size() > 2) {
    figures.fann = median(costs[2]);
    figures.fannToProject = ratioOf(costs[2], costs[0]);
  }
  return figures;
}

// The project's step and the reference from the same weights over a whole run's steps,
// for `starts` random starts: "" when every value of every step holds the reference's
// bits, else where and how the first one differs.
std::string firstDifference(int starts) {
  tutor::Patterns patterns;
  tutor::buildPatternTables(patterns);
  for (int start = 0; start < starts; ++start) {
    const double seed = std::fmod(startSeed + start * 4321.123, 86400.0);
    tutor::Network project;
    tutor::drawRandomWeights(project, seed);
    tutor::testing::ReferenceStep reference;
    reference.startFrom(project);
    for (long step = 1; step <= runSteps; ++step) {
      const int p = static_cast<int>((step - 1) % tutor::patternCount) + 1;
      tutor::trainingStep(project, patterns, p);
      reference.step(patterns, p);
      const std::string difference = reference.firstDifference(project);
      if (!difference.empty()) return format("start %d (seed %.3f), step %ld: %s", start, seed, step, difference.c_str());
    }
  }
  return "";
}

// ---- a whole run: the real program, the screen model and the bare loop ----

// Shows nothing and has no key during training; each wait finds a key at once, so the
// limit ending's wait (and the truth notice's) ends the run.
class NullDevice : public bench::NullDevice {
 public:
  NullDevice() { answerWaitsWith(console::Key::ordinary(' ')); }
};

// A fresh state with the start weights, written as the run will find it.
void freshState(tutor::Tutor& tutor) {
  tutor.counters = {};
  tutor::resetStateFiles(tutor);
  tutor::drawRandomWeights(tutor.network, startSeed);
  tutor::saveState(tutor);
}

// The training run's work without its screen: the same files read and written, the same
// steps, counters, truth weights and history lines; no drawing, no key poll.
void bareRun(tutor::Tutor& tutor) {
  tutor::checkStateFiles();
  tutor::loadState(tutor);
  tutor::HistoryChannels channels;
  tutor::openHistoryFiles(tutor, channels);
  tutor::Counters& c = tutor.counters;
  tutor::Network& n = tutor.network;
  int firstPattern = c.patternNumber + 1;
  if (c.patternNumber == 0) {
    firstPattern = 1;
    ++c.trainingCycle;
  }
  while (c.trainingCycle <= tutor::trainingCycleLimit) {
    for (int p = firstPattern; p <= tutor::patternCount; ++p) {
      c.patternNumber = static_cast<std::int16_t>(p);
      tutor::trainingStep(n, tutor.patterns, p);
      if (tutor::winningOutput(n.outputTransfer) == p) ++c.trueThisCycle;
      if (c.trueThisCycle == tutor::patternCount && c.truthCycle == 0) {
        c.truthCycle = c.trainingCycle;
        tutor.truthSavedFlag = true;
        tutor::saveTruthWeights(tutor, channels);
      }
      for (int o = 1; o <= tutor::outputCount; ++o) {
        c.errorSum = tutor::storeSingle(std::fabs(static_cast<double>(n.outputError[o])) + c.errorSum, "errorSum");
      }
      if (p == tutor::patternCount) {
        c.averageError = tutor::storeSingle(static_cast<double>(c.errorSum) / 49, "averageError");
        c.errorSum = 0;
        c.trueLastCycle = c.trueThisCycle;
        c.trueThisCycle = 0;
      }
      if (p == 1) tutor::recordHistory(tutor, channels);
    }
    if (c.patternNumber == tutor::patternCount) c.patternNumber = tutor::patternCount + 1;
    firstPattern = 1;
    ++c.trainingCycle;
  }
  tutor::closeHistoryFiles(tutor, channels);
  tutor::saveState(tutor);
}

// Writes the fresh state with the start weights into `folder`.
void freshStateIn(tutor::Tutor& tutor, const fs::path& folder) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  freshState(tutor);
  fs::current_path(previous);
}

struct RunFigures {
  double terminal = NAN, model = NAN, bare = NAN;  // milliseconds of CPU, medians
  Ratio terminalToBare, modelToBare;
  std::string failure;
};

RunFigures measureRuns(int rounds, bool programsToo) {
  NullDevice device;
  console::Console console(device);
  tutor::Tutor tutor(console);
  tutor::buildPatternTables(tutor.patterns);
  RunFigures figures;
  bench::TemporaryFolder here("dendra-speed-run", bench::TemporaryFolder::entered);
  bench::TemporaryFolder dendraFolder("dendra-speed-pty");

  const auto inProcess = [&](auto run) {
    return [&, run] {
      freshState(tutor);
      const double before = threadNanoseconds();
      run(tutor);
      const double cost = (threadNanoseconds() - before) / 1e6;
      if (tutor.counters.trainingCycle != tutor::trainingCycleLimit + 1) figures.failure = "a run did not reach the limit";
      return cost;
    };
  };
  std::vector<Block> sides = {
      inProcess(bareRun),
      inProcess([](tutor::Tutor& t) {
        try {
          tutor::trainingRun(t);
        } catch (const tutor::GoToMainMenu&) {
        }
      }),
  };
  if (programsToo) {
    // Past the version screen, then a whole training run to the limit notice, which waits.
    sides.push_back([&] {
      freshStateIn(tutor, dendraFolder.path());
      bench::ProgramRun dendra(DENDRA_PROGRAM, {}, dendraFolder.path().string());
      dendra.settle(150ms);
      dendra.typeAndSettle(" ", 150ms);
      const long long before = dendra.cpuNanoseconds();
      if (!dendra.typeAndSettle("2", 500ms, 2000ms)) figures.failure = "dendra did not start a training run";
      const long long after = dendra.cpuNanoseconds();
      dendra.finish();
      return static_cast<double>(after - before) / 1e6;
    });
  }
  const auto costs = takeTurns(rounds, sides);
  figures.bare = median(costs[0]);
  figures.model = median(costs[1]);
  figures.modelToBare = ratioOf(costs[1], costs[0]);
  if (costs.size() > 2) {
    figures.terminal = median(costs[2]);
    figures.terminalToBare = ratioOf(costs[2], costs[0]);
  }
  return figures;
}

// ---- the programs on a pseudo-terminal ----

struct ProgramFigures {
  double startDendra = NAN, startKemtab = NAN, startTrivial = NAN;  // milliseconds, medians
  Ratio startDendraRatio, startKemtabRatio;
  double keyCpu = NAN, trivialKeyCpu = NAN, recordKeyCpu = NAN;  // microseconds per key, medians
  Ratio keyRatio, recordKeyRatio, floorRatio;
  double keyWrites = NAN, keyTerminalWrites = NAN, keyBytes = NAN;  // per key
  int keysUnanswered = 0;
  double rssDendra = NAN, rssKemtab = NAN, rssDendraLarge = NAN, rssKemtabLarge = NAN;  // megabytes
};

constexpr auto screenQuiet = 150ms;
constexpr bench::TerminalSize largeTerminal{70, 250};

// The write() calls that reach the terminal (standard output) per key, counted by strace
// in a run of their own (tracing slows a program down, so not in the timed one); NaN
// without strace.
double terminalWritesPerKey(const fs::path& folder, std::string_view key) {
  if (std::system("command -v strace > /dev/null 2>&1") != 0) return NAN;
  const fs::path log = folder / "kemtab.strace";
  constexpr int keys = 50;
  {
    bench::ProgramRun kemtab("strace", {"-qq", "-y", "-e", "trace=read,write", "-o", log.string(), KEMTAB_PROGRAM},
                             folder.string());
    kemtab.settle(screenQuiet);
    for (int k = 0; k < keys; ++k) kemtab.typeAndSettle(key, 20ms);
    kemtab.finish();
  }
  // From the first key read on: each key's read, then what it wrote to the terminal (-y
  // names each descriptor's file, so the terminal is told from a pipe or memory file).
  std::ifstream in(log);
  long writes = 0;
  int seen = 0;
  for (std::string line; std::getline(in, line);) {
    const std::string_view call(line.data(), std::min(line.find(','), line.size()));
    if (call.starts_with("read(") && line.find(", \"\\33OC\"") != std::string::npos) ++seen;
    if (seen > 0 && call.starts_with("write(") && call.find("</dev/pts/") != std::string::npos) ++writes;
  }
  return seen == keys ? static_cast<double>(writes) / keys : NAN;
}

ProgramFigures measurePrograms() {
  ProgramFigures figures;
  bench::TemporaryFolder dendraFolder("dendra-speed");
  bench::TemporaryFolder kemtabFolder("kemtab-speed");
  for (const char* name : {"element.dat", "kemtab.bsv"}) {
    fs::copy_file(fs::path(KEMTAB_DATA) / name, kemtabFolder.path() / name);
  }
  // Wall time from the start to the last byte of the first screen, in milliseconds.
  const auto start = [](const char* path, const fs::path& folder) {
    return [path, &folder] {
      bench::ProgramRun run(path, {}, folder.string());
      const auto firstScreen = run.settle(screenQuiet);
      return std::chrono::duration<double, std::milli>(firstScreen - run.started()).count();
    };
  };
  const std::vector<Block> starts = {start(TRIVIAL_PROGRAM, kemtabFolder.path()),
                                     start(DENDRA_PROGRAM, dendraFolder.path()),
                                     start(KEMTAB_PROGRAM, kemtabFolder.path())};
  // The first start of each creates dendra's state files and warms the caches.
  for (const Block& side : starts) side();
  const auto startCosts = takeTurns(15, starts);
  figures.startTrivial = median(startCosts[0]);
  figures.startDendra = median(startCosts[1]);
  figures.startKemtab = median(startCosts[2]);
  figures.startDendraRatio = ratioOf(startCosts[1], startCosts[0]);
  figures.startKemtabRatio = ratioOf(startCosts[2], startCosts[0]);

  // Right arrow as an xterm sends it with the keypad on; every key moves the highlight.
  constexpr std::string_view right = "\x1b" "OC";
  {
    bench::ProgramRun kemtab(KEMTAB_PROGRAM, {}, kemtabFolder.path().string());
    kemtab.settle(screenQuiet);
    for (int k = 0; k < 20; ++k) kemtab.typeAndSettle(right, 5ms);
    // CPU time per key of a block of keys, in microseconds; a block's keys unanswered are
    // counted.
    constexpr int keys = 40;
    const auto block = [&](bench::ProgramRun& run) {
      const long long before = run.cpuNanoseconds();
      for (int k = 0; k < keys; ++k) {
        if (!run.typeAndSettle(right, 5ms)) ++figures.keysUnanswered;
      }
      return static_cast<double>(run.cpuNanoseconds() - before) / keys / 1000;
    };
    const long long writesBefore = kemtab.writeCalls();
    const long long bytesBefore = kemtab.bytesRead();
    block(kemtab);
    figures.keyWrites = static_cast<double>(kemtab.writeCalls() - writesBefore) / keys;
    figures.keyBytes = static_cast<double>(kemtab.bytesRead() - bytesBefore) / keys;
    // The yardstick sends frames of kemtab's size.
    bench::ProgramRun trivial(TRIVIAL_KEY_PROGRAM, {std::to_string(std::lround(figures.keyBytes))},
                              kemtabFolder.path().string());
    trivial.settle(screenQuiet);
    for (int k = 0; k < 20; ++k) trivial.typeAndSettle(right, 5ms);
    // The same, with the kernel's share of kemtab's key that no program of it can leave
    // out: the record read and the wait on the signal descriptor too.
    bench::ProgramRun withRecord(TRIVIAL_KEY_PROGRAM,
                                 {std::to_string(std::lround(figures.keyBytes)), "element.dat"},
                                 kemtabFolder.path().string());
    withRecord.settle(screenQuiet);
    for (int k = 0; k < 20; ++k) withRecord.typeAndSettle(right, 5ms);
    const auto keyCosts = takeTurns(
        8, {[&] { return block(kemtab); }, [&] { return block(trivial); }, [&] { return block(withRecord); }});
    figures.keyCpu = median(keyCosts[0]);
    figures.trivialKeyCpu = median(keyCosts[1]);
    figures.recordKeyCpu = median(keyCosts[2]);
    figures.keyRatio = ratioOf(keyCosts[0], keyCosts[1]);
    figures.recordKeyRatio = ratioOf(keyCosts[0], keyCosts[2]);
    figures.floorRatio = ratioOf(keyCosts[2], keyCosts[1]);
    withRecord.finish();
    trivial.finish();
    // The four information windows open at once, for the peak memory.
    for (std::string_view key : {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS"}) kemtab.typeAndSettle(key, 50ms);
    figures.rssKemtab = static_cast<double>(kemtab.finish()) / 1024;
  }
  figures.keyTerminalWrites = terminalWritesPerKey(kemtabFolder.path(), right);
  {
    bench::ProgramRun kemtab(KEMTAB_PROGRAM, {}, kemtabFolder.path().string(), largeTerminal);
    kemtab.settle(screenQuiet);
    for (std::string_view key : {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS"}) kemtab.typeAndSettle(key, 50ms);
    figures.rssKemtabLarge = static_cast<double>(kemtab.finish()) / 1024;
  }
  // Past the version screen, then a training run to the limit notice.
  const auto dendraPeak = [&](bench::TerminalSize size) {
    bench::ProgramRun dendra(DENDRA_PROGRAM, {}, dendraFolder.path().string(), size);
    dendra.settle(screenQuiet);
    dendra.typeAndSettle(" ", screenQuiet);
    dendra.typeAndSettle("2", 500ms, 2000ms);
    return static_cast<double>(dendra.finish()) / 1024;
  };
  figures.rssDendra = dendraPeak({25, 80});
  figures.rssDendraLarge = dendraPeak(largeTerminal);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  bool programsToo = true;
  bool stepOnly = false;
  bool programsOnly = false;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--in-process-only") == 0) {
      programsToo = false;
    } else if (std::strcmp(argv[k], "--step-only") == 0) {
      stepOnly = true;
    } else if (std::strcmp(argv[k], "--programs-only") == 0) {
      programsOnly = true;
    } else {
      std::fprintf(stderr, "usage: %s [--in-process-only | --step-only | --programs-only]\n", argv[0]);
      return 2;
    }
  }
  if (programsOnly) {
    const ProgramFigures programs = measurePrograms();
    std::printf("key %.0f us, trivial %.0f us: %s; with the record read %.0f us: %s (itself %s the trivial); start dendra %.1f ms: %s, kemtab %.1f ms: %s, trivial %.1f ms\n",
                programs.keyCpu, programs.trivialKeyCpu, ratioText(programs.keyRatio).c_str(), programs.recordKeyCpu,
                ratioText(programs.recordKeyRatio).c_str(), ratioText(programs.floorRatio).c_str(), programs.startDendra,
                ratioText(programs.startDendraRatio).c_str(), programs.startKemtab,
                ratioText(programs.startKemtabRatio).c_str(), programs.startTrivial);
    return 0;
  }
  std::printf("the learning step ...\n");
  std::fflush(stdout);
  const StepFigures steps = measureSteps(150);
  if (stepOnly) {
    std::printf("%.0f ns, plain reference %.0f ns: %s; FANN %.0f ns: %s\n", steps.project, steps.reference,
                ratioText(steps.toReference).c_str(), steps.fann, ratioText(steps.fannToProject).c_str());
    return 0;
  }
  constexpr int identityStarts = 20;
  const std::string difference = firstDifference(identityStarts);
  std::printf("whole runs ...\n");
  std::fflush(stdout);
  const RunFigures runs = measureRuns(9, programsToo);
  ProgramFigures programs;
  if (programsToo) {
    std::printf("programs on a pseudo-terminal ...\n");
    std::fflush(stdout);
    programs = measurePrograms();
  }

  std::string stepText = format("%.0f ns; plain reference %.0f ns: %s of the reference's time", steps.project,
                                steps.reference, ratioText(steps.toReference).c_str());
  if (!std::isnan(steps.fann)) {
    stepText += format("; FANN %.0f ns: %s as long as the step", steps.fann, ratioText(steps.fannToProject).c_str());
  } else {
    stepText += "; FANN not installed";
  }
  stepText += difference.empty() ? format("; bit-identical over %d random starts of %ld,%03ld steps", identityStarts,
                                          runSteps / 1000, runSteps % 1000)
                                 : "; DIFFERS from the reference: " + difference;

  std::printf("\n| work | measured | target |\n|---|---|---|\n");
  std::printf("| learning step (trainingStep: forwardPass + learningStep), vs the plain reference step and FANN 2.2 incremental"
              " 3-5-7 (linear error function, learning factor 4) on the same patterns | %s | at most 1.00x the"
              " plain reference, at least 1.4x faster than FANN, bit-identical results |\n",
              stepText.c_str());
  std::printf("| full run from a fresh state to the limit, vs the bare loop (224,000 steps plus the 5 x 1000 history"
              " lines, no screen: %.0f ms CPU) | dendra on an 80 x 25 pty %.0f ms CPU: %s; the screen model on a null"
              " device %.0f ms: %s%s | dendra within 1.3x the bare loop |\n",
              runs.bare, runs.terminal, ratioText(runs.terminalToBare).c_str(), runs.model,
              ratioText(runs.modelToBare).c_str(), runs.failure.empty() ? "" : (" (" + runs.failure + ")").c_str());
  std::printf("| kemtab: one arrow key, end to end on a pty | %.0f us CPU: %s a trivial program that reads the key and"
              " writes a frame of the same %.0f bytes (%.0f us); %s the trivial program that also reads the"
              " 1024-byte record and waits on a second descriptor, as kemtab must (%.0f us; that one alone is %s the"
              " trivial program); %.1f write() calls to the terminal (%.1f in all)%s | within 1.5x the trivial"
              " program, one write per frame |\n",
              programs.keyCpu, ratioText(programs.keyRatio).c_str(), programs.keyBytes, programs.trivialKeyCpu,
              ratioText(programs.recordKeyRatio).c_str(), programs.recordKeyCpu, ratioText(programs.floorRatio).c_str(),
              programs.keyTerminalWrites, programs.keyWrites,
              programs.keysUnanswered > 0 ? format(" (%d keys unanswered)", programs.keysUnanswered).c_str() : "");
  std::printf("| start-up to the first full screen, vs a trivial ncurses program (%.1f ms) | dendra %.1f ms: %s;"
              " kemtab %.1f ms: %s | within 1.3x the trivial program |\n",
              programs.startTrivial, programs.startDendra, ratioText(programs.startDendraRatio).c_str(),
              programs.startKemtab, ratioText(programs.startKemtabRatio).c_str());
  std::printf("| peak memory (RSS): dendra through a training run, kemtab with its four windows open | 80 x 25: dendra"
              " %.1f MB, kemtab %.1f MB; %d x %d: dendra %.1f MB, kemtab %.1f MB | within 6 MB at any size |\n",
              programs.rssDendra, programs.rssKemtab, largeTerminal.columns, largeTerminal.rows,
              programs.rssDendraLarge, programs.rssKemtabLarge);
  std::printf("\nCPU time for the step (blocks of %d steps), the runs and the key; wall time for start-up. The"
              " sides of each row take turns, round by round.\n",
              stepsPerBlock);
  return 0;
}
