// One arrow key on the chart (movement, hideElement, showElement with its record read)
// against a full screen of text printed through the console and a bare record read, so the
// figures read as ratios within one run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "chart/chart_program.h"
#include "chart/chart_tables.h"
#include "chart/element_file.h"
#include "chart/screen_image.h"
#include "bench/bench_support.h"
#include "console/console.h"
#include "console/printer/printer.h"
#include "windows/window_library.h"

namespace {

namespace fs = std::filesystem;

using bench::NullDevice;

class NullPrinter : public console::Printer {
 public:
  void print(std::string_view) override {}
};

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// element.dat with every panel field filled, and a blank chart picture.
struct ChartFolder {
  ChartFolder() {
    char folderTemplate[] = "/tmp/kemtab-bench.XXXXXX";
    path = ::mkdtemp(folderTemplate);
    std::ofstream elements(path / "element.dat", std::ios::binary);
    for (int k = 1; k <= chart::elementCount; ++k) {
      chart::ElementRecord record;
      record.name = padded("Element " + std::to_string(k), 14);
      record.symbol = padded(std::string(chart::symbolList()[static_cast<std::size_t>(k)]), 2);
      record.atomicNumber = static_cast<std::int16_t>(k);
      record.atomicWeight = 2.0158f * static_cast<float>(k);
      record.shellElectrons = {0, 2, 8, 18, 32, 18, 8, 1};
      record.oxidationState = {0, 1, 2, 3, 4, 5, 6, 7, 8};
      record.meltingPoint = 1234;
      record.boilingPoint = 2345;
      record.density = 7.874f;
      record.electronegativity = 1.83f;
      record.ionizationPotential = 7.9024f;
      record.specificHeat = 0.107f;
      const chart::RecordBytes bytes = chart::encodeElementRecord(record);
      elements.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    console::TextScreen picture;
    picture.fill(' ', 0x07);
    const std::vector<std::uint8_t> image = chart::screenImageBytes(picture);
    std::ofstream(path / "kemtab.bsv", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  ~ChartFolder() { fs::remove_all(path); }
  chart::ChartFiles files() const { return {(path / "element.dat").string(), (path / "kemtab.bsv").string()}; }
  fs::path path;
};

void arrowKey(benchmark::State& state) {
  ChartFolder folder;
  NullDevice device;
  console::Console console(device);
  windows::WindowLibrary library(console);
  NullPrinter printer;
  chart::ChartProgram program(console, library, printer, folder.files());
  program.startUp("");
  const console::Key right = console::Key::extended(console::scan::right);
  for (auto _ : state) {
    program.handleKey(right);
    benchmark::DoNotOptimize(console.screen().bytes().data());
  }
}
BENCHMARK(arrowKey);

void recordRead(benchmark::State& state) {
  ChartFolder folder;
  chart::ElementFile file = chart::openElementFile(folder.files().elementFile);
  chart::ElementRecord record;
  int k = 0;
  for (auto _ : state) {
    chart::readElementRecord(file, k % chart::elementCount + 1, record);
    ++k;
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(recordRead);

void fullScreenOfText(benchmark::State& state) {
  NullDevice device;
  console::Console console(device);
  for (auto _ : state) {
    bench::printFullScreen(console);
    benchmark::DoNotOptimize(console.screen().bytes().data());
  }
}
BENCHMARK(fullScreenOfText);

}  // namespace
