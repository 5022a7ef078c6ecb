#pragma once
// element.dat: fixed 1024-byte records, decoded field by field from little-endian bytes.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "chart/element_record.h"

namespace chart {

inline constexpr const char* elementFileName = "element.dat";
// Bytes from here to the end of a record are never read; the encoder leaves them zero.
inline constexpr int recordDataLength = 694;

using RecordBytes = std::array<std::uint8_t, recordLength>;

// A plain copy of every field from its offset: nothing trimmed, converted or tested.
void decodeElementRecord(std::span<const std::uint8_t, recordLength> bytes, ElementRecord& record);
// The inverse, for the packer. Text fields are padded with blanks; a longer text is a
// console::Failure of kind data.
[[nodiscard]] RecordBytes encodeElementRecord(const ElementRecord& record);

class ElementFile {
 public:
  // Opens `path` for reading by record; never creates it. The record count is the
  // length / 1024, a partial record at the end dropped.
  // Throws console::Failure (kind file, "File not found") when it is missing.
  static ElementFile open(const std::string& path);
  int recordCount() const { return recordCount_; }
  const std::string& path() const { return path_; }
  // Reads record k (1 to recordCount) into `record`, replacing every field. Any other
  // k, or a record that cannot be read whole, is a console::Failure.
  void read(int k, ElementRecord& record);

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  ElementFile(std::unique_ptr<std::FILE, Closer> file, std::string path, int recordCount);

  std::unique_ptr<std::FILE, Closer> file_;
  std::string path_;
  int recordCount_ = 0;
};

inline ElementFile openElementFile(const std::string& path = elementFileName) { return ElementFile::open(path); }
inline void readElementRecord(ElementFile& file, int k, ElementRecord& record) { file.read(k, record); }

}  // namespace chart
