// Any 1024 bytes decode into a record, and encoding it gives back the bytes it was read from.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chart/element_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chart::RecordBytes bytes{};
  std::memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
  chart::ElementRecord record;
  chart::decodeElementRecord(bytes, record);
  const auto encoded = chart::encodeElementRecord(record);
  if (std::memcmp(encoded.data(), bytes.data(), chart::recordDataLength) != 0) std::abort();
  return 0;
}
