// Opening and closing a window over a full screen, against printing that screen through
// the console, so the figure reads as a fraction of one full-screen redraw.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "console/console.h"
#include "windows/window_library.h"

namespace {

using bench::NullDevice;

void fillScreen(console::Console& console) {
  auto bytes = console.screen().bytes();
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
}

// The chart's general-units window: save 500 cells, frame, shadow, title, seven lines, restore.
void unitsWindowOpenAndClose(benchmark::State& state) {
  NullDevice device;
  console::Console console(device);
  windows::WindowLibrary library(console);
  library.initWindows(1, 1, 8, 0, 1, 0);
  fillScreen(console);
  const std::string line(44, 'x');
  for (auto _ : state) {
    library.makeWindow(1, "@General Units Information (F1)", 16, 30, 48, 9, 31, 11);
    for (int row = 1; row <= 7; ++row) library.PRINTW(line, row, 2);
    library.closeWindow(1, 1);
    benchmark::DoNotOptimize(console.screen().bytes().data());
  }
}
BENCHMARK(unitsWindowOpenAndClose);

// The same window without its text: the library's own cost per open and close.
void bareWindowOpenAndClose(benchmark::State& state) {
  NullDevice device;
  console::Console console(device);
  windows::WindowLibrary library(console);
  library.initWindows(1, 1, 8, 0, 1, 0);
  fillScreen(console);
  for (auto _ : state) {
    library.makeWindow(1, "@General Units Information (F1)", 16, 30, 48, 9, 31, 11);
    library.closeWindow(1, 1);
    benchmark::DoNotOptimize(console.screen().bytes().data());
  }
}
BENCHMARK(bareWindowOpenAndClose);

// The yardstick: 25 rows of 80 characters through the console's print rules.
void fullScreenPrinted(benchmark::State& state) {
  NullDevice device;
  console::Console console(device);
  for (auto _ : state) {
    bench::printFullScreen(console);
    benchmark::DoNotOptimize(console.screen().bytes().data());
  }
}
BENCHMARK(fullScreenPrinted);

}  // namespace
