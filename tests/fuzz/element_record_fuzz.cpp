// Any 1024 bytes decode into a record, encoding it gives back the bytes it was read from,
// and the record makes the panel's windows and the printed report whatever its values.
// Decoding alone takes no turn that depends on the bytes; the windows and the report do
// (no data, a list that ends early, numbers in exponent form, a year before the era).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "chart/element_file.h"
#include "chart/info_windows.h"
#include "chart/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chart::RecordBytes bytes{};
  std::memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
  chart::ElementRecord record;
  chart::decodeElementRecord(bytes, record);
  const auto encoded = chart::encodeElementRecord(record);
  if (std::memcmp(encoded.data(), bytes.data(), chart::recordDataLength) != 0) std::abort();
  if (chart::reportBytes(record).empty()) std::abort();
  (void)chart::radiiLines(record);
  (void)chart::backgroundLines(record);
  (void)chart::isotopeLines(record);
  return 0;
}
