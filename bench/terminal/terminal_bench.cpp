// The terminal device into a pseudo-terminal: what presenting costs (time and bytes per
// present), and the CPU a key wait takes while nothing is typed.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <thread>

#include "console/console.h"
#include "console/graphics.h"
#include "console/terminal/sixel_encoder.h"
#include "console/terminal/terminal_device.h"
#include "pty_pair.h"

namespace {

using namespace std::chrono_literals;
using console::TextScreen;

struct Rig {
  Rig() : pty(25, 80) {
    pty.keepNoText();
    device = console::TerminalDevice::open({pty.slave(), pty.slave(), "xterm-256color"});
  }
  // Lets the drain catch up and answers the bytes sent since the last call.
  std::size_t settle() {
    std::this_thread::sleep_for(100ms);
    return pty.takeCount();
  }
  console::test_support::PtyPair pty;
  std::unique_ptr<console::TerminalDevice> device;
};

// Two screens that differ in every cell, each with all 16 colours and 8 backgrounds.
TextScreen patterned(int shift) {
  TextScreen screen;
  for (int row = 1; row <= TextScreen::rows; ++row) {
    for (int column = 1; column <= TextScreen::columns; ++column) {
      const int n = row * 80 + column + shift;
      screen.put(row, column, static_cast<std::uint8_t>(0xB0 + n % 48), static_cast<std::uint8_t>(n % 128));
    }
  }
  return screen;
}

void presentFullScreen(benchmark::State& state) {
  Rig rig;
  const TextScreen screens[2] = {patterned(0), patterned(1)};
  rig.device->present(screens[1], 0);
  rig.settle();
  int which = 0;
  for (auto _ : state) {
    rig.device->present(screens[which], 0);
    which ^= 1;
  }
  const auto bytes = static_cast<double>(rig.settle());
  state.counters["bytes_per_present"] = bytes / static_cast<double>(state.iterations());
  state.counters["bytes_per_second"] = benchmark::Counter(bytes, benchmark::Counter::kIsRate);
}
BENCHMARK(presentFullScreen)->Unit(benchmark::kMicrosecond);

void presentTenCells(benchmark::State& state) {
  Rig rig;
  TextScreen screen = patterned(0);
  rig.device->present(screen, 0);
  rig.settle();
  int step = 0;
  for (auto _ : state) {
    // Ten cells spread over the screen, each new at every present, as counters change
    // during training.
    for (int i = 0; i < 10; ++i) {
      screen.put(2 + i * 2, 5 + i * 7, static_cast<std::uint8_t>('0' + (step + i) % 10), static_cast<std::uint8_t>(0x1E));
    }
    ++step;
    rig.device->present(screen, 0);
  }
  const auto bytes = static_cast<double>(rig.settle());
  state.counters["bytes_per_present"] = bytes / static_cast<double>(state.iterations());
}
BENCHMARK(presentTenCells)->Unit(benchmark::kMicrosecond);

double threadCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Console::waitKey with nothing typed for three seconds: the CPU it uses must be near zero.
void idleKeyWait(benchmark::State& state) {
  Rig rig;
  console::Console console(*rig.device);
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    std::thread typist([&rig] {
      std::this_thread::sleep_for(3s);
      rig.pty.type("x");
    });
    const double before = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(console.waitKey());
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += threadCpuSeconds() - before;
    typist.join();
  }
  state.counters["cpu_seconds"] = cpu / static_cast<double>(state.iterations());
  state.counters["wall_seconds"] = wall / static_cast<double>(state.iterations());
}
BENCHMARK(idleKeyWait)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();


// A full graph screen: frame, rule, the texts of both bands and the most points a history
// holds (1000), in a zigzag so that every column of bands breaks its runs.
console::GraphicsScreen fullGraph(int shift) {
  console::GraphicsScreen screen;
  screen.putText(25, 3, "MINIMUM = -0.4321");
  screen.putText(25, 66, "CYCLES = 1000");
  screen.putText(4, 3, "MAXIMUM = +1.2345");
  screen.putText(4, 44, "TRANSFER VALUE OF MIDDLE NEURON (1)");
  screen.putText(2, 5, "The dendra-kemtab project. Free software under the MIT licence");
  screen.plotPoint(0, 0);
  screen.drawPath("R639 D199 L639 U199");
  screen.plotPoint(0, 21);
  screen.drawPath("R639");
  for (int k = 1; k <= 1000; ++k) {
    screen.plotPoint(static_cast<float>(k * 624) / 1000.0f + 5, static_cast<float>(35 + (k * 7 + shift) % 151));
  }
  return screen;
}

// Encoding one full graph screen as sixel for the area at a cell size; the frame budget
// is 16 ms.
void sixelEncodeGraph(benchmark::State& state) {
  const int cellWidth = static_cast<int>(state.range(0));
  const int cellHeight = static_cast<int>(state.range(1));
  const console::Picture picture = console::composePicture(fullGraph(0));
  console::SixelEncoder encoder;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = encoder.encode(picture, 80 * cellWidth, 25 * cellHeight).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["device_pixels"] = 80.0 * cellWidth * 25.0 * cellHeight;
}
BENCHMARK(sixelEncodeGraph)->Args({8, 16})->Args({10, 20})->Args({16, 32})->Unit(benchmark::kMillisecond);

// The same through the device into a pseudo-terminal that answers as a VT340 with 10 x 20
// cells: composing, encoding and sending, alternating two screens.
void presentSixelGraph(benchmark::State& state) {
  console::test_support::PtyPair pty(25, 80, 800, 500);
  pty.answer("\x1b[c", {"\x1b[?63;4c"});
  pty.answer("\x1b[6n", {"\x1b[2;2R", "\x1b[24;2R"});
  pty.keepNoText();
  auto device = console::TerminalDevice::open({pty.slave(), pty.slave(), "xterm-256color"});
  const console::GraphicsScreen screens[2] = {fullGraph(0), fullGraph(1)};
  device->presentGraphics(screens[1]);
  std::this_thread::sleep_for(100ms);
  pty.takeCount();
  int which = 0;
  for (auto _ : state) {
    device->presentGraphics(screens[which]);
    which ^= 1;
  }
  std::this_thread::sleep_for(100ms);
  state.counters["bytes_per_present"] = static_cast<double>(pty.takeCount()) / static_cast<double>(state.iterations());
}
BENCHMARK(presentSixelGraph)->Unit(benchmark::kMillisecond);

}  // namespace
