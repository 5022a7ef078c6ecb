#include "chart/data_folder.h"

#include <system_error>

#include "project_info.h"

namespace chart {
namespace {

namespace fs = std::filesystem;

bool isThere(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
  return status.type() != fs::file_type::not_found;
}

}  // namespace

fs::path installedDataFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  return (program.parent_path() / project::dataFromPrograms).lexically_normal();
}

std::optional<std::string> findDataFile(const std::string& name, const fs::path& dataFolder) {
  if (isThere(name)) return name;
  if (!dataFolder.empty() && isThere(dataFolder / name)) return (dataFolder / name).string();
  return std::nullopt;
}

}  // namespace chart
