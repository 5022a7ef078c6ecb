// A whole training run, fresh state to the cycle limit, twice side by side: through a
// device that shows nothing (the screen model alone) and through the real terminal device
// into a pseudo-terminal, counting what it sends.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <thread>

#include "bench/bench_support.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/terminal/terminal_device.h"
#include "pty_pair.h"
#include "tutor/files/state_files.h"
#include "tutor/model/network.h"
#include "tutor/model/patterns.h"
#include "tutor/screen_base/error_trap.h"
#include "tutor/training/training_screen.h"

namespace {

using namespace std::chrono_literals;

// Shows nothing; a key exists only once `type` has put one there.
class NullDevice : public bench::NullDevice {
 public:
  void type() { key(console::Key::ordinary(' ')); }
};

// Shows the screen on one device and takes keys from another (the same one, or the null
// device to leave the terminal's key poll out), counting presents. Training only polls; the
// first wait for a key is the limit ending's (then the truth notice's), so each wait gets
// one key typed.
class RunDevice : public console::Device {
 public:
  RunDevice(console::Device& shows, console::Device& keys, std::function<void()> typeKey)
      : shows_(shows), keys_(keys), typeKey_(std::move(typeKey)) {}

  long presents = 0;

  void present(const console::TextScreen& screen, int border) override {
    ++presents;
    shows_.present(screen, border);
  }
  console::Key pollKey() override {
    console::Key key = keys_.pollKey();
    if (!key.empty()) keyTyped_ = false;
    return key;
  }
  bool keyWaiting() override { return keys_.keyWaiting(); }
  bool waitForInput(std::chrono::milliseconds timeout) override {
    if (!keyTyped_) {
      keyTyped_ = true;
      typeKey_();
    }
    return keys_.waitForInput(timeout);
  }
  void bell() override { shows_.bell(); }
  void tone(double frequency, double ticks) override { shows_.tone(frequency, ticks); }
  bool isMonochrome() const override { return shows_.isMonochrome(); }
  bool hasGraphics() const override { return shows_.hasGraphics(); }

 private:
  console::Device& shows_;
  console::Device& keys_;
  std::function<void()> typeKey_;
  bool keyTyped_ = false;
};

// Both runs start from the same weights, so they train alike.
constexpr double startSeed = 43200.5;

// One timed run per iteration from a fresh state; false when a run fails or stops short.
bool runsToLimit(benchmark::State& state, RunDevice& device, const std::function<void()>& afterRun) {
  console::Console console(device);
  tutor::Tutor tutor(console);
  tutor::buildPatternTables(tutor.patterns);
  long presents = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tutor.counters = {};
    tutor::resetStateFiles(tutor);
    tutor::drawRandomWeights(tutor.network, startSeed);
    tutor::saveState(tutor);
    device.presents = 0;
    state.ResumeTiming();
    try {
      tutor::trainingRun(tutor);
    } catch (const tutor::GoToMainMenu&) {
    } catch (const console::Failure& failure) {
      state.SkipWithError(failure.what());
      return false;
    }
    state.PauseTiming();
    presents += device.presents;
    if (tutor.counters.trainingCycle != tutor::trainingCycleLimit + 1) {
      state.SkipWithError("the run did not reach the cycle limit");
      return false;
    }
    afterRun();
    state.ResumeTiming();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["frames_per_run"] = static_cast<double>(presents) / runs;
  state.SetItemsProcessed(state.iterations() * tutor::trainingCycleLimit * tutor::patternCount);
  return true;
}

void trainingRunModelOnly(benchmark::State& state) {
  bench::TemporaryFolder folder("dendra-run", bench::TemporaryFolder::entered);
  NullDevice null;
  RunDevice device(null, null, [&null] { null.type(); });
  runsToLimit(state, device, [] {});
}

// `keysFromTerminal` false: the terminal shows the run, but the keys are polled from the
// null device, which tells what presenting costs apart from what polling costs.
void throughTerminal(benchmark::State& state, bool keysFromTerminal) {
  bench::TemporaryFolder folder("dendra-run", bench::TemporaryFolder::entered);
  console::test_support::PtyPair pty(25, 80);
  pty.keepNoText();
  std::unique_ptr<console::TerminalDevice> terminal =
      console::TerminalDevice::open({pty.slave(), pty.slave(), "xterm-256color"});
  NullDevice null;
  RunDevice device = keysFromTerminal ? RunDevice(*terminal, *terminal, [&pty] { pty.type(" "); })
                                      : RunDevice(*terminal, null, [&null] { null.type(); });
  double bytes = 0;
  long frames = 0;
  const auto afterRun = [&] {
    // What the last frames sent reaches the drain before it is counted.
    std::this_thread::sleep_for(50ms);
    bytes += static_cast<double>(pty.takeCount());
    frames += device.presents;
  };
  // The device's set-up output is not the run's.
  std::this_thread::sleep_for(50ms);
  pty.takeCount();
  if (!runsToLimit(state, device, afterRun)) return;
  const auto runs = static_cast<double>(state.iterations());
  state.counters["bytes_per_run"] = bytes / runs;
  state.counters["bytes_per_second"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
  state.counters["bytes_per_frame"] = frames > 0 ? bytes / static_cast<double>(frames) : 0;
}

void trainingRunThroughTerminal(benchmark::State& state) { throughTerminal(state, true); }
void trainingRunShownByTerminalKeysFromModel(benchmark::State& state) { throughTerminal(state, false); }

}  // namespace

BENCHMARK(trainingRunModelOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(trainingRunThroughTerminal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(trainingRunShownByTerminalKeysFromModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
