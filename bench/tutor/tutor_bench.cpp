// The network's cost per pattern: the learning step alone, a whole training run from a
// fresh state to the cycle limit with the live screen model, and FANN's incremental
// training of the same 3-5-7 network on the same seven patterns.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "bench/bench_support.h"
#include "console/console.h"
#include "tutor/files/state_files.h"
#include "tutor/model/network.h"
#include "tutor/model/patterns.h"
#include "tutor/training/training_screen.h"

#ifdef TUTOR_BENCH_FANN
#include <fann.h>
#endif

namespace {

// No key during training; a wait finds a key at once, so the limit ending's wait ends
// the run.
class NullDevice : public bench::NullDevice {
 public:
  NullDevice() { answerWaitsWith(console::Key::ordinary(' ')); }
};

void learningStep(benchmark::State& state) {
  tutor::Patterns patterns;
  tutor::buildPatternTables(patterns);
  tutor::Network network;
  tutor::drawRandomWeights(network, 1000.0);
  int p = 0;
  for (auto _ : state) {
    p = p % tutor::patternCount + 1;
    tutor::forwardPass(network, patterns, p);
    tutor::learningStep(network);
    benchmark::DoNotOptimize(network.inputLayerWeight.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("patterns");
}
BENCHMARK(learningStep);

// A temporary working folder for the run's files.
class Folder {
 public:
  Folder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dendra-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~Folder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

void trainingRunToLimit(benchmark::State& state) {
  Folder folder;
  NullDevice device;
  console::Console console(device);
  tutor::Tutor tutor(console);
  tutor::buildPatternTables(tutor.patterns);
  for (auto _ : state) {
    state.PauseTiming();
    tutor.counters = {};
    tutor::resetStateFiles(tutor);
    state.ResumeTiming();
    try {
      tutor::trainingRun(tutor);
    } catch (const tutor::GoToMainMenu&) {
    }
    if (tutor.counters.trainingCycle != tutor::trainingCycleLimit + 1) state.SkipWithError("the run did not reach the limit");
  }
  state.SetItemsProcessed(state.iterations() * tutor::trainingCycleLimit * tutor::patternCount);
  state.SetLabel("patterns");
}
BENCHMARK(trainingRunToLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef TUTOR_BENCH_FANN
void fannIncremental(benchmark::State& state) {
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
  for (auto _ : state) {
    p = p % 7 + 1;
    fann_train(ann, inputs[p], targets[p]);
  }
  fann_destroy(ann);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("patterns");
}
BENCHMARK(fannIncremental);
#endif

}  // namespace
