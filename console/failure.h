#pragma once
// Every failure of a file, device, number or program fault is one of these. The tutor
// routes them to its armed error route; the chart ends with the failure report.

#include <stdexcept>
#include <string>

namespace console {

class Failure : public std::runtime_error {
 public:
  enum class Kind { file, device, numeric, fault, data };

  // `standardText` is the short text a person sees ("File not found", "Device fault", ...);
  // `place` says where it happened (an operation and a file or device name).
  Failure(Kind kind, std::string standardText, std::string place)
      : std::runtime_error(standardText + " in " + place),
        kind_(kind),
        standardText_(std::move(standardText)),
        place_(std::move(place)) {}

  Kind kind() const { return kind_; }
  const std::string& standardText() const { return standardText_; }
  const std::string& place() const { return place_; }

 private:
  Kind kind_;
  std::string standardText_;
  std::string place_;
};

}  // namespace console
