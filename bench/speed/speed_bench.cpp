// The speed table: every figure beside its yardstick, measured in one run of one process.
//   - the learning step (forwardPass + learningStep) beside a plain reference of the same
//     arithmetic and FANN's incremental training of the same 3-5-7 network;
//   - a whole training run, fresh state to the cycle limit, with the screen model, beside
//     the bare loop (the same steps, counters, history lines and files, no screen);
//   - kemtab's arrow key end to end on a pseudo-terminal: CPU time and write() calls,
//     beside a trivial program that reads the key and writes a frame of the same size;
//   - start-up to the first full screen of dendra and kemtab beside a trivial ncurses
//     program, and the programs' peak memory.
// Google Benchmark options pass through (--benchmark_filter=... leaves the table's
// in-process rows out where they are not run); --in-process-only leaves the programs out.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/speed/program_run.h"
#include "bench/speed/reference_step.h"
#include "console/console.h"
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

// ---- the learning step ----

template <typename Step>
void stepBenchmark(benchmark::State& state, Step step) {
  tutor::Patterns patterns;
  tutor::buildPatternTables(patterns);
  tutor::Network network;
  tutor::drawRandomWeights(network, startSeed);
  int p = 0;
  long steps = 0;
  for (auto _ : state) {
    p = p % tutor::patternCount + 1;
    step(network, patterns, p);
    benchmark::DoNotOptimize(network.inputLayerWeight.data());
    // No further than a whole run goes, so every figure stands for the values of a run.
    if (++steps == runSteps) {
      steps = 0;
      network = {};
      tutor::drawRandomWeights(network, startSeed);
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void projectStep(benchmark::State& state) {
  stepBenchmark(state, [](tutor::Network& n, const tutor::Patterns& patterns, int p) {
    tutor::forwardPass(n, patterns, p);
    tutor::learningStep(n);
  });
}

void referenceStep(benchmark::State& state) {
  stepBenchmark(state, [](tutor::Network& n, const tutor::Patterns& patterns, int p) {
    bench::referenceForwardPass(n, patterns, p);
    bench::referenceLearningStep(n);
  });
}

#ifdef SPEED_BENCH_FANN
void fannStep(benchmark::State& state) {
  tutor::Patterns patterns;
  tutor::buildPatternTables(patterns);
  fann_type inputs[8][3];
  fann_type targets[8][7];
  for (int p = 1; p <= 7; ++p) {
    for (int i = 1; i <= 3; ++i) inputs[p][i - 1] = patterns.inputPattern[p][i];
    for (int o = 1; o <= 7; ++o) targets[p][o - 1] = patterns.targetPattern[p][o];
  }
  struct fann* ann = fann_create_standard(3, 3, 5, 7);
  fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
  fann_set_activation_function_hidden(ann, FANN_SIGMOID);
  fann_set_activation_function_output(ann, FANN_SIGMOID);
  fann_set_learning_rate(ann, 1.0f);
  fann_randomize_weights(ann, -1, 1);
  int p = 0;
  long steps = 0;
  for (auto _ : state) {
    p = p % 7 + 1;
    fann_train(ann, inputs[p], targets[p]);
    if (++steps == runSteps) {
      steps = 0;
      fann_randomize_weights(ann, -1, 1);
    }
  }
  fann_destroy(ann);
  state.SetItemsProcessed(state.iterations());
}
#endif

// The project's step and the reference from the same weights over a whole run's steps:
// the first step after which any value differs in any bit, or 0.
long firstDifferingStep() {
  tutor::Patterns patterns;
  tutor::buildPatternTables(patterns);
  tutor::Network project;
  tutor::drawRandomWeights(project, startSeed);
  tutor::Network reference = project;
  for (long step = 1; step <= runSteps; ++step) {
    const int p = static_cast<int>((step - 1) % tutor::patternCount) + 1;
    tutor::forwardPass(project, patterns, p);
    tutor::learningStep(project);
    bench::referenceForwardPass(reference, patterns, p);
    bench::referenceLearningStep(reference);
    if (std::memcmp(&project, &reference, sizeof project) != 0) return step;
  }
  return 0;
}

// ---- a whole run: with the screen model, and bare ----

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
      tutor::forwardPass(n, tutor.patterns, p);
      tutor::learningStep(n);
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

template <typename Run>
void wholeRun(benchmark::State& state, Run run) {
  NullDevice device;
  console::Console console(device);
  tutor::Tutor tutor(console);
  tutor::buildPatternTables(tutor.patterns);
  for (auto _ : state) {
    state.PauseTiming();
    freshState(tutor);
    state.ResumeTiming();
    run(tutor);
    if (tutor.counters.trainingCycle != tutor::trainingCycleLimit + 1) {
      state.SkipWithError("the run did not reach the cycle limit");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * runSteps);
}

void fullRun(benchmark::State& state) {
  wholeRun(state, [](tutor::Tutor& tutor) {
    try {
      tutor::trainingRun(tutor);
    } catch (const tutor::GoToMainMenu&) {
    }
  });
}

void bareLoop(benchmark::State& state) { wholeRun(state, bareRun); }

// ---- the table ----

// The least of `values`; NaN when there are none.
double fastest(const std::vector<double>& values) {
  return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
}

// Keeps every repetition's CPU time per iteration, in nanoseconds, by benchmark name.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<double>> nanoseconds;
  std::map<std::string, std::string> errors;

  // Shows the median and the spread of the repetitions; keeps each one.
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && (run.aggregate_name == "median" || run.aggregate_name == "cv")) {
        shown.push_back(run);
      }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.function_name;
      if (run.error_occurred) {
        errors[name] = run.error_message;
        continue;
      }
      const double perIteration = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      nanoseconds[name].push_back(perIteration * 1e9);
    }
  }

  // The fastest repetition: the load of other work on the machine only ever adds time,
  // so the best of many short interleaved repetitions is the figure that repeats. NaN when
  // the benchmark did not run.
  double best(const std::string& name) const {
    const auto found = nanoseconds.find(name);
    return found == nanoseconds.end() ? NAN : fastest(found->second);
  }
};

std::string format(const char* pattern, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

// ---- the programs on a pseudo-terminal ----

struct ProgramFigures {
  double startDendra = NAN, startKemtab = NAN, startTrivial = NAN;  // milliseconds
  double keyCpu = NAN, keyWrites = NAN, keyTerminalWrites = NAN;   // per key
  double keyBytes = NAN, trivialKeyCpu = NAN;                      // per key
  int keysUnanswered = 0;
  double rssDendra = NAN, rssKemtab = NAN;  // megabytes
};

constexpr auto screenQuiet = 150ms;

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
  struct Program {
    const char* path;
    const fs::path& folder;
    std::vector<double> milliseconds;
  };
  Program programs[] = {
      {TRIVIAL_PROGRAM, kemtabFolder.path(), {}},
      {DENDRA_PROGRAM, dendraFolder.path(), {}},
      {KEMTAB_PROGRAM, kemtabFolder.path(), {}},
  };
  // The first start of each creates dendra's state files and warms the caches; the
  // programs then take turns, so the load of the machine falls on all alike.
  constexpr int starts = 15;
  for (int round = 0; round <= starts; ++round) {
    for (Program& program : programs) {
      bench::ProgramRun run(program.path, {}, program.folder.string());
      const auto firstScreen = run.settle(screenQuiet);
      if (round > 0) {
        program.milliseconds.push_back(std::chrono::duration<double, std::milli>(firstScreen - run.started()).count());
      }
    }
  }
  figures.startTrivial = fastest(programs[0].milliseconds);
  figures.startDendra = fastest(programs[1].milliseconds);
  figures.startKemtab = fastest(programs[2].milliseconds);

  // Right arrow as an xterm sends it with the keypad on; every key moves the highlight.
  constexpr std::string_view right = "\x1b" "OC";
  {
    bench::ProgramRun kemtab(KEMTAB_PROGRAM, {}, kemtabFolder.path().string());
    kemtab.settle(screenQuiet);
    for (int k = 0; k < 20; ++k) kemtab.typeAndSettle(right, 5ms);
    // CPU time per key of a block of keys; a block's keys answered are counted.
    const auto block = [&](bench::ProgramRun& run, int keys) {
      const long long before = run.cpuNanoseconds();
      for (int k = 0; k < keys; ++k) {
        if (!run.typeAndSettle(right, 5ms)) ++figures.keysUnanswered;
      }
      return static_cast<double>(run.cpuNanoseconds() - before) / keys / 1000;
    };
    constexpr int keys = 40;
    const long long writesBefore = kemtab.writeCalls();
    const long long bytesBefore = kemtab.bytesRead();
    figures.keyCpu = block(kemtab, keys);
    figures.keyWrites = static_cast<double>(kemtab.writeCalls() - writesBefore) / keys;
    figures.keyBytes = static_cast<double>(kemtab.bytesRead() - bytesBefore) / keys;
    // The yardstick sends frames of kemtab's size; the two take turns in blocks, and each
    // keeps its fastest block, so the machine's load falls on both alike.
    bench::ProgramRun trivial(TRIVIAL_KEY_PROGRAM, {std::to_string(std::lround(figures.keyBytes))},
                              kemtabFolder.path().string());
    trivial.settle(screenQuiet);
    for (int k = 0; k < 20; ++k) trivial.typeAndSettle(right, 5ms);
    figures.trivialKeyCpu = block(trivial, keys);
    for (int round = 0; round < 7; ++round) {
      figures.keyCpu = std::min(figures.keyCpu, block(kemtab, keys));
      figures.trivialKeyCpu = std::min(figures.trivialKeyCpu, block(trivial, keys));
    }
    trivial.finish();
    // The four information windows open at once, for the peak memory.
    for (std::string_view key : {"\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS"}) kemtab.typeAndSettle(key, 50ms);
    figures.rssKemtab = static_cast<double>(kemtab.finish()) / 1024;
  }
  figures.keyTerminalWrites = terminalWritesPerKey(kemtabFolder.path(), right);
  {
    // Past the version screen, then a whole training run to the limit notice.
    bench::ProgramRun dendra(DENDRA_PROGRAM, {}, dendraFolder.path().string());
    dendra.settle(screenQuiet);
    dendra.typeAndSettle(" ", screenQuiet);
    dendra.typeAndSettle("2", 500ms, 2000ms);
    figures.rssDendra = static_cast<double>(dendra.finish()) / 1024;
  }
  return figures;
}

std::string ratioText(double slower, double faster) { return format("%.2fx", slower / faster); }

}  // namespace

BENCHMARK(projectStep)->Repetitions(15);
BENCHMARK(referenceStep)->Repetitions(15);
#ifdef SPEED_BENCH_FANN
BENCHMARK(fannStep)->Repetitions(15);
#endif
BENCHMARK(fullRun)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
BENCHMARK(bareLoop)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

int main(int argc, char** argv) {
  // Repetitions of the benchmarks take turns, so a change in the machine's load falls on
  // every figure alike.
  std::vector<char*> arguments;
  bool programsToo = true;
  for (int k = 0; k < argc; ++k) {
    if (std::strcmp(argv[k], "--in-process-only") == 0) {
      programsToo = false;
    } else {
      arguments.push_back(argv[k]);
    }
  }
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;

  Collector collector;
  {
    bench::TemporaryFolder runFolder("dendra-speed-run", bench::TemporaryFolder::entered);
    benchmark::RunSpecifiedBenchmarks(&collector);
  }
  const long differing = firstDifferingStep();

  ProgramFigures programs;
  if (programsToo) {
    std::printf("\nprograms on a pseudo-terminal ...\n");
    std::fflush(stdout);
    programs = measurePrograms();
  }

  const double step = collector.best("projectStep");
  const double reference = collector.best("referenceStep");
  const double fann = collector.best("fannStep");
  const double full = collector.best("fullRun") / 1e6;
  const double bare = collector.best("bareLoop") / 1e6;

  std::string stepText = format("%.0f ns", step);
  if (!std::isnan(fann)) {
    stepText += format(" vs %.0f ns: ", fann);
    stepText += step <= fann ? ratioText(fann, step) + " faster than FANN" : ratioText(step, fann) + " slower than FANN";
  } else {
    stepText += " (FANN not installed)";
  }
  stepText += format("; plain reference %.0f ns; ", reference);
  stepText += differing == 0 ? format("bit-identical over %ld,%03ld steps", runSteps / 1000, runSteps % 1000)
                             : format("DIFFERS from the reference after step %ld", differing);

  std::printf("\n| work | measured | target |\n|---|---|---|\n");
  std::printf("| learning step (forwardPass + learningStep), vs FANN 2.2 incremental 3-5-7 on the same patterns"
              " | %s | at least 1.3x faster than FANN, bit-identical results |\n",
              stepText.c_str());
  std::printf("| full run from a fresh state to the limit with the screen model, vs the bare loop"
              " (224,000 steps plus the 5 x 1000 history lines, no screen) | %.0f ms vs %.0f ms: %s | within 2x the bare"
              " loop |\n",
              full, bare, ratioText(full, bare).c_str());
  std::printf("| kemtab: one arrow key, end to end on a pty | %.0f us CPU (%s a trivial program that reads the key and"
              " writes a frame of the same %.0f bytes: %.0f us) and %.1f write() calls to the terminal"
              " (%.1f in all)%s | within 50 us CPU and one write per frame |\n",
              programs.keyCpu, ratioText(programs.keyCpu, programs.trivialKeyCpu).c_str(), programs.keyBytes,
              programs.trivialKeyCpu, programs.keyTerminalWrites, programs.keyWrites,
              programs.keysUnanswered > 0 ? format(" (%d keys unanswered)", programs.keysUnanswered).c_str() : "");
  std::printf("| start-up to the first full screen, vs a trivial ncurses program | dendra %.1f ms (%s), kemtab %.1f ms"
              " (%s), trivial %.1f ms | within 2x the trivial program |\n",
              programs.startDendra, ratioText(programs.startDendra, programs.startTrivial).c_str(),
              programs.startKemtab, ratioText(programs.startKemtab, programs.startTrivial).c_str(),
              programs.startTrivial);
  std::printf("| peak memory (RSS): dendra through a training run, kemtab with its four windows open"
              " | dendra %.1f MB, kemtab %.1f MB | dendra within 6 MB, kemtab within 10 MB |\n",
              programs.rssDendra, programs.rssKemtab);
  std::printf("\nIn-process figures: CPU time, the fastest of interleaved repetitions; start-up: wall time, the"
              " fastest of 15 starts taking turns.\n");
  for (const auto& [name, message] : collector.errors) std::printf("\n%s failed: %s\n", name.c_str(), message.c_str());
  return 0;
}
