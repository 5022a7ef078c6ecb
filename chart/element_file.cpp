#include "chart/element_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "console/compat.h"
#include "console/failure.h"
#include "console/input_file.h"

namespace chart {

namespace {

using console::Failure;

// Field offsets within a record.
constexpr std::size_t nameAt = 0, symbolAt = 14, atomicNumberAt = 16, atomicWeightAt = 18;
constexpr std::size_t shellsAt = 22, oxidationAt = 36, oxidationStride = 6;
constexpr std::size_t meltingAt = 84, boilingAt = 86, densityAt = 88, electronegativityAt = 92;
constexpr std::size_t ionizationAt = 96, specificHeatAt = 100, yearAt = 104;
constexpr std::size_t discovererAt = 106, sourcesAt = 122, descriptionAt = 146;
constexpr std::size_t stableMassAt = 170, stableAbundanceAt = 190, stableIsotopeMassAt = 230, stableSpinAt = 270;
constexpr std::size_t unstableMassAt = 310, unstableAbundanceAt = 334, unstableIsotopeMassAt = 382;
constexpr std::size_t unstableSpinAt = 430, halfLifeAt = 478, decayModeAt = 598;
constexpr std::size_t nameWidth = 14, symbolWidth = 2, discovererWidth = 16, sourcesWidth = 24;
constexpr std::size_t descriptionWidth = 24, halfLifeWidth = 10, decayModeWidth = 8;
static_assert(decayModeAt + unstableIsotopes * decayModeWidth == recordDataLength);

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t, recordLength> bytes) : bytes_(bytes) {}

  std::int16_t int16(std::size_t at) const {
    const auto value = static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    return static_cast<std::int16_t>(value);
  }
  float float32(std::size_t at) const {
    const std::uint32_t value = static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
                                static_cast<std::uint32_t>(bytes_[at + 2]) << 16 |
                                static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    return console::bitCast<float>(value);
  }
  // Into the field's own string, which keeps its width and storage from one record to the
  // next: a key's record is decoded without allocating.
  void text(std::size_t at, std::size_t width, std::string& field) const {
    if (field.size() == width) {
      std::memcpy(field.data(), bytes_.data() + at, width);
    } else {
      field.assign(reinterpret_cast<const char*>(bytes_.data() + at), width);
    }
  }

 private:
  std::span<const std::uint8_t, recordLength> bytes_;
};

class Writer {
 public:
  explicit Writer(RecordBytes& bytes) : bytes_(bytes) {}

  void int16(std::size_t at, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes_[at] = static_cast<std::uint8_t>(bits & 0xFF);
    bytes_[at + 1] = static_cast<std::uint8_t>(bits >> 8);
  }
  void float32(std::size_t at, float value) {
    const auto bits = console::bitCast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(bits >> (8 * i) & 0xFF);
  }
  void text(std::size_t at, std::size_t width, const std::string& value, const char* field) {
    if (value.size() > width)
      throw Failure(Failure::Kind::data, "Field too wide",
                    std::string(field) + " \"" + value + "\" is longer than " + std::to_string(width));
    std::memset(bytes_.data() + at, ' ', width);
    std::memcpy(bytes_.data() + at, value.data(), value.size());
  }

 private:
  RecordBytes& bytes_;
};

std::string place(const char* operation, const std::string& path) { return std::string(operation) + " " + path; }

}  // namespace

void decodeElementRecord(std::span<const std::uint8_t, recordLength> bytes, ElementRecord& record) {
  const Reader in(bytes);
  in.text(nameAt, nameWidth, record.name);
  in.text(symbolAt, symbolWidth, record.symbol);
  record.atomicNumber = in.int16(atomicNumberAt);
  record.atomicWeight = in.float32(atomicWeightAt);
  for (std::size_t i = 1; i <= shellCount; ++i) record.shellElectrons[i] = in.int16(shellsAt + 2 * (i - 1));
  for (std::size_t i = 1; i <= oxidationEntries; ++i) {
    record.oxidationState[i] = in.int16(oxidationAt + oxidationStride * (i - 1));
    record.ionicRadius[i] = in.float32(oxidationAt + 2 + oxidationStride * (i - 1));
  }
  record.meltingPoint = in.int16(meltingAt);
  record.boilingPoint = in.int16(boilingAt);
  record.density = in.float32(densityAt);
  record.electronegativity = in.float32(electronegativityAt);
  record.ionizationPotential = in.float32(ionizationAt);
  record.specificHeat = in.float32(specificHeatAt);
  record.yearDiscovered = in.int16(yearAt);
  in.text(discovererAt, discovererWidth, record.discoverer);
  in.text(sourcesAt, sourcesWidth, record.commonSources);
  in.text(descriptionAt, descriptionWidth, record.description);
  for (std::size_t i = 1; i <= stableIsotopes; ++i) {
    auto& isotope = record.stableIsotope[i];
    isotope.massNumber = in.int16(stableMassAt + 2 * (i - 1));
    isotope.abundance = in.float32(stableAbundanceAt + 4 * (i - 1));
    isotope.isotopeMass = in.float32(stableIsotopeMassAt + 4 * (i - 1));
    isotope.spin = in.float32(stableSpinAt + 4 * (i - 1));
  }
  for (std::size_t i = 1; i <= unstableIsotopes; ++i) {
    auto& isotope = record.unstableIsotope[i];
    isotope.massNumber = in.int16(unstableMassAt + 2 * (i - 1));
    isotope.abundance = in.float32(unstableAbundanceAt + 4 * (i - 1));
    isotope.isotopeMass = in.float32(unstableIsotopeMassAt + 4 * (i - 1));
    isotope.spin = in.float32(unstableSpinAt + 4 * (i - 1));
    in.text(halfLifeAt + halfLifeWidth * (i - 1), halfLifeWidth, isotope.halfLife);
    in.text(decayModeAt + decayModeWidth * (i - 1), decayModeWidth, isotope.decayMode);
  }
}

RecordBytes encodeElementRecord(const ElementRecord& record) {
  RecordBytes bytes{};
  Writer out(bytes);
  out.text(nameAt, nameWidth, record.name, "name");
  out.text(symbolAt, symbolWidth, record.symbol, "symbol");
  out.int16(atomicNumberAt, record.atomicNumber);
  out.float32(atomicWeightAt, record.atomicWeight);
  for (std::size_t i = 1; i <= shellCount; ++i) out.int16(shellsAt + 2 * (i - 1), record.shellElectrons[i]);
  for (std::size_t i = 1; i <= oxidationEntries; ++i) {
    out.int16(oxidationAt + oxidationStride * (i - 1), record.oxidationState[i]);
    out.float32(oxidationAt + 2 + oxidationStride * (i - 1), record.ionicRadius[i]);
  }
  out.int16(meltingAt, record.meltingPoint);
  out.int16(boilingAt, record.boilingPoint);
  out.float32(densityAt, record.density);
  out.float32(electronegativityAt, record.electronegativity);
  out.float32(ionizationAt, record.ionizationPotential);
  out.float32(specificHeatAt, record.specificHeat);
  out.int16(yearAt, record.yearDiscovered);
  out.text(discovererAt, discovererWidth, record.discoverer, "discoverer");
  out.text(sourcesAt, sourcesWidth, record.commonSources, "sources");
  out.text(descriptionAt, descriptionWidth, record.description, "description");
  for (std::size_t i = 1; i <= stableIsotopes; ++i) {
    const auto& isotope = record.stableIsotope[i];
    out.int16(stableMassAt + 2 * (i - 1), isotope.massNumber);
    out.float32(stableAbundanceAt + 4 * (i - 1), isotope.abundance);
    out.float32(stableIsotopeMassAt + 4 * (i - 1), isotope.isotopeMass);
    out.float32(stableSpinAt + 4 * (i - 1), isotope.spin);
  }
  for (std::size_t i = 1; i <= unstableIsotopes; ++i) {
    const auto& isotope = record.unstableIsotope[i];
    out.int16(unstableMassAt + 2 * (i - 1), isotope.massNumber);
    out.float32(unstableAbundanceAt + 4 * (i - 1), isotope.abundance);
    out.float32(unstableIsotopeMassAt + 4 * (i - 1), isotope.isotopeMass);
    out.float32(unstableSpinAt + 4 * (i - 1), isotope.spin);
    out.text(halfLifeAt + halfLifeWidth * (i - 1), halfLifeWidth, isotope.halfLife, "half_life");
    out.text(decayModeAt + decayModeWidth * (i - 1), decayModeWidth, isotope.decayMode, "decay_mode");
  }
  return bytes;
}

ElementFile::ElementFile(std::unique_ptr<std::FILE, Closer> file, std::string path, int recordCount)
    : file_(std::move(file)), path_(std::move(path)), recordCount_(recordCount) {}

ElementFile ElementFile::open(const std::string& path) {
  // A directory or FIFO is refused: its length is no count of records.
  std::unique_ptr<std::FILE, Closer> file(console::openInputFileOrFail(path, place("opening", path)));
  if (std::fseek(file.get(), 0, SEEK_END) != 0)
    throw Failure(Failure::Kind::file, "Device I/O error", place("opening", path));
  const long length = std::ftell(file.get());
  if (length < 0) throw Failure(Failure::Kind::file, "Device I/O error", place("opening", path));
  const long records = length / recordLength;
  const int count = records > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                              : static_cast<int>(records);
  return ElementFile(std::move(file), path, count);
}

void ElementFile::read(int k, ElementRecord& record) {
  const auto where = [&] { return "reading record " + std::to_string(k) + " of " + path_; };
  if (k < 1 || k > recordCount_) throw Failure(Failure::Kind::data, "Bad record number", where());
  // One read at the record's place: no seek, nothing read ahead (a key shows one record).
  RecordBytes bytes{};
  const auto offset = static_cast<off_t>(k - 1) * recordLength;
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(::fileno(file_.get()), bytes.data() + got, bytes.size() - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(Failure::Kind::file, "Device I/O error", where());
    if (n == 0) throw Failure(Failure::Kind::file, "Input past end", where());
    got += static_cast<std::size_t>(n);
  }
  decodeElementRecord(bytes, record);
}

}  // namespace chart
