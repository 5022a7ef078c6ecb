#pragma once
// Where kemtab finds element.dat and kemtab.bsv: the current folder first, else the data
// folder installed beside the program (found from the program's own place, so a moved
// install still finds it).

#include <filesystem>
#include <optional>
#include <string>

namespace chart {

// <folder of the running program>/<installed data, relative to the programs>; empty when
// the program's place cannot be read.
std::filesystem::path installedDataFolder();

// `name` when it is there (in the current folder, or as given), else `dataFolder`/`name`
// when that is there, else nothing. Anything there counts, so a file that is there but
// unreadable still fails where it stands.
std::optional<std::string> findDataFile(const std::string& name, const std::filesystem::path& dataFolder);

}  // namespace chart
