#pragma once
// element.dat: fixed 1024-byte records, decoded field by field from little-endian bytes.
// (Interface outline; the element data's engineer completes it.)

#include <cstdio>
#include <memory>
#include <string>

#include "chart/element_record.h"

namespace chart {

class ElementFile {
 public:
  // Opens `path` for record access; the record count is the length / 1024.
  // Throws console::Failure when it cannot be opened.
  static ElementFile open(const std::string& path);
  int recordCount() const;
  // Reads record k (1-based) into `record`, replacing every field.
  void read(int k, ElementRecord& record);
};

}  // namespace chart
