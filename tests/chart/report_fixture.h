#pragma once
// Element records built by hand for the window, report and program tests.

#include <string>
#include <string_view>

#include "chart/element_record.h"

namespace chart::testing {

inline std::string padded(std::string_view text, std::size_t width) {
  std::string result(text);
  result.resize(width, ' ');
  return result;
}

inline Isotope isotope(int massNumber, float abundance, float mass, float spin) {
  Isotope result;
  result.massNumber = static_cast<std::int16_t>(massNumber);
  result.abundance = abundance;
  result.isotopeMass = mass;
  result.spin = spin;
  return result;
}

inline UnstableIsotope unstable(int massNumber, float abundance, float mass, float spin, std::string_view halfLife,
                                std::string_view decayMode) {
  UnstableIsotope result;
  static_cast<Isotope&>(result) = isotope(massNumber, abundance, mass, spin);
  result.halfLife = padded(halfLife, 10);
  result.decayMode = padded(decayMode, 8);
  return result;
}

// Known since antiquity; ions +2 and +3 then the atomic radius; a short isotope list with
// a spin of -1 in each list.
inline ElementRecord ironRecord() {
  ElementRecord r;
  r.name = padded("Iron", 14);
  r.symbol = "Fe";
  r.atomicNumber = 26;
  r.atomicWeight = 55.847f;
  r.shellElectrons = {0, 2, 8, 14, 2, 0, 0, 0};
  r.oxidationState = {0, 2, 3, 0, 0, 0, 0, 0, 0};
  r.ionicRadius = {0, 0.74f, 0.64f, 1.26f, 0, 0, 0, 0, 0};
  r.meltingPoint = 1808;
  r.boilingPoint = 3023;
  r.density = 7.86f;
  r.electronegativity = 1.83f;
  r.ionizationPotential = 7.87f;
  r.specificHeat = 0.106f;
  r.yearDiscovered = 0;
  r.discoverer = padded("Unknown", 16);
  r.commonSources = padded("Hematite, magnetite", 24);
  r.description = padded("Metallic, silvery", 24);
  r.stableIsotope[1] = isotope(54, 5.8f, 53.9396f, 0);
  r.stableIsotope[2] = isotope(56, 91.72f, 55.9349f, -1);
  r.stableIsotope[3] = isotope(57, 2.2f, 56.9354f, 0.5f);
  r.unstableIsotope[1] = unstable(55, 0, 54.9383f, 1.5f, "2.7 y", "EC");
  r.unstableIsotope[2] = unstable(59, 0, 58.9349f, -1, "44.5 d", "B-");
  return r;
}

// Every list full: eight ions, ten stable and twelve unstable isotopes; a four-digit year.
inline ElementRecord fullRecord() {
  ElementRecord r;
  r.name = padded("Fullium", 14);
  r.symbol = "Fu";
  r.atomicNumber = 99;
  r.atomicWeight = 252;
  r.shellElectrons = {0, 2, 8, 18, 32, 29, 8, 2};
  r.oxidationState = {0, 1, 2, 3, 4, 5, 6, 7, -2};
  r.ionicRadius = {0, 1.5f, 1.25f, 1, 0.75f, 0.5f, 0.25f, 0.125f, 0};
  r.yearDiscovered = 1774;
  r.discoverer = padded("Scheele", 16);
  r.commonSources = padded("Pyrolusite", 24);
  r.description = padded("Grey metal", 24);
  for (int i = 1; i <= stableIsotopes; ++i) r.stableIsotope[static_cast<std::size_t>(i)] = isotope(100 + i, 10, 100.5f + static_cast<float>(i), 0);
  for (int i = 1; i <= unstableIsotopes; ++i) {
    r.unstableIsotope[static_cast<std::size_t>(i)] = unstable(200 + i, 0, 200.5f + static_cast<float>(i), 2, "1 s", "A");
  }
  return r;
}

}  // namespace chart::testing
