#pragma once
// One element's record of element.dat, decoded field by field. Text fields keep their
// full stored width, blanks included.

#include <array>
#include <cstdint>
#include <string>

namespace chart {

constexpr int recordLength = 1024;
constexpr int oxidationEntries = 8;
constexpr int stableIsotopes = 10;
constexpr int unstableIsotopes = 12;
constexpr int shellCount = 7;

struct Isotope {
  std::int16_t massNumber = 0;
  float abundance = 0;    // per cent
  float isotopeMass = 0;
  float spin = 0;         // -1 = no data
  bool operator==(const Isotope&) const = default;
};

struct UnstableIsotope : Isotope {
  std::string halfLife = std::string(10, ' ');
  std::string decayMode = std::string(8, ' ');
  bool operator==(const UnstableIsotope&) const = default;
};

struct ElementRecord {
  std::string name = std::string(14, ' ');
  std::string symbol = std::string(2, ' ');
  std::int16_t atomicNumber = 0;
  float atomicWeight = 0;
  std::array<std::int16_t, shellCount + 1> shellElectrons{};        // 1..7
  std::array<std::int16_t, oxidationEntries + 1> oxidationState{};  // 1..8
  std::array<float, oxidationEntries + 1> ionicRadius{};            // 1..8, angstrom, 0 = no data
  std::int16_t meltingPoint = 0;   // kelvin, 0 = no data
  std::int16_t boilingPoint = 0;   // kelvin, 0 = no data
  float density = 0;
  float electronegativity = 0;
  float ionizationPotential = 0;
  float specificHeat = 0;
  std::int16_t yearDiscovered = 0;  // 0 = known since antiquity
  std::string discoverer = std::string(16, ' ');
  std::string commonSources = std::string(24, ' ');
  std::string description = std::string(24, ' ');
  std::array<Isotope, stableIsotopes + 1> stableIsotope{};              // 1..10
  std::array<UnstableIsotope, unstableIsotopes + 1> unstableIsotope{};  // 1..12
  bool operator==(const ElementRecord&) const = default;
};

}  // namespace chart
