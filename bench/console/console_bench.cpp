// Printing whole screens through the console with a device that shows nothing, so the
// figures are the console's own cost per screen.

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "bench/bench_support.h"
#include "console/console.h"
#include "console/number_text.h"

namespace {

using bench::NullDevice;

// The 200 values that fill a screen of eight ten-column fields a row.
std::array<float, 200> fieldValues() {
  std::array<float, 200> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.37f - 35.0f;
  return values;
}

void textScreen(benchmark::State& state) {
  NullDevice device;
  console::Console console(device);
  for (auto _ : state) {
    bench::printFullScreen(console);
    benchmark::DoNotOptimize(console.screen().bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  state.SetLabel("cells");
}
BENCHMARK(textScreen);

// The same screen with a line end after every row, so rows 1 to 24 scroll each time.
void scrollingScreen(benchmark::State& state) {
  NullDevice device;
  console::Console console(device);
  const std::string line(80, 'A');
  for (auto _ : state) {
    console.moveCursor(1, 1);
    for (int row = 1; row <= 25; ++row) console.printText(line, console::Ending::lineEnd);
    benchmark::DoNotOptimize(console.screen().bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(scrollingScreen);

// 25 rows of eight ten-column fields, the way the tutor's tables fill a screen.
void maskedScreen(benchmark::State& state) {
  NullDevice device;
  console::Console console(device);
  const std::array<float, 200> values = fieldValues();
  for (auto _ : state) {
    std::size_t i = 0;
    for (int row = 1; row <= 25; ++row) {
      console.moveCursor(row, 1);
      for (int field = 0; field < 8; ++field) {
        console.printMasked("+##.####", values[i++]);
        console.skipColumns(2);
      }
    }
    benchmark::DoNotOptimize(console.screen().bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(maskedScreen);

// The same screen of numbers as number items.
void numberScreen(benchmark::State& state) {
  NullDevice device;
  console::Console console(device);
  const std::array<float, 200> values = fieldValues();
  for (auto _ : state) {
    std::size_t i = 0;
    for (int row = 1; row <= 25; ++row) {
      console.moveCursor(row, 1);
      for (int field = 0; field < 8; ++field) console.printNumber(values[i++], console::Ending::none);
    }
    benchmark::DoNotOptimize(console.screen().bytes().data());
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(numberScreen);

void pollWithoutKey(benchmark::State& state) {
  NullDevice device;
  console::Console console(device);
  for (auto _ : state) benchmark::DoNotOptimize(console.readKey());
}
BENCHMARK(pollWithoutKey);

}  // namespace

namespace {

void maskedTextAlone(benchmark::State& state) {
  float value = -12.3456f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::maskedText("+##.####", value));
    value += 0.001f;
  }
}
BENCHMARK(maskedTextAlone);

void numberTextAlone(benchmark::State& state) {
  float value = -12.3456f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(console::numberText(value));
    value += 0.001f;
  }
}
BENCHMARK(numberTextAlone);

}  // namespace
