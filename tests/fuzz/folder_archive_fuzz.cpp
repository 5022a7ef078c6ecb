// Any bytes read as a folder archive give members that are dendra's own files, within the
// size limit, each once, or an ArchiveRefused; never anything else.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "tutor/model/folder_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto members = tutor::readFolderArchive(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto& known = tutor::archiveFileNames();
    std::set<std::string> seen;
    for (const tutor::ArchiveMember& member : members) {
      if (std::find(known.begin(), known.end(), member.name) == known.end()) std::abort();
      if (member.content.size() > tutor::archiveMemberLimit || !seen.insert(member.name).second) std::abort();
    }
  } catch (const tutor::ArchiveRefused&) {
  }
  return 0;
}
