#include "tutor/model/folder_archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

#include "console/failure.h"
#include "console/input_file.h"
#include "tutor/model/file_set.h"
#include "tutor/model/line_format.h"
#include "tutor/model/network.h"
#include "tutor/model/state_format.h"
#include "tutor/model/weight_format.h"

namespace tutor {
namespace {

constexpr std::size_t blockSize = 512;

// The ustar header's fields: offset and length.
struct Field {
  std::size_t offset;
  std::size_t length;
};
constexpr Field nameField{0, 100};
constexpr Field modeField{100, 8};
constexpr Field ownerField{108, 8};
constexpr Field groupField{116, 8};
constexpr Field sizeField{124, 12};
constexpr Field timeField{136, 12};
constexpr Field checksumField{148, 8};
constexpr std::size_t typeOffset = 156;
constexpr Field magicField{257, 8};
constexpr Field prefixField{345, 155};

bool isStateFile(std::string_view name) {
  return std::find(stateFileNames.begin(), stateFileNames.end(), name) != stateFileNames.end();
}

// A name as a message may show it: whatever an archive holds, nothing in it reaches a
// terminal as a control.
std::string shown(std::string_view name) {
  std::string text;
  for (char c : name.substr(0, 100)) {
    const auto code = static_cast<unsigned char>(c);
    text.push_back(code >= 0x20 && code < 0x7F ? c : '?');
  }
  if (name.size() > 100) text += "...";
  return text;
}

std::string_view fieldText(std::string_view header, Field field) {
  std::string_view text = header.substr(field.offset, field.length);
  return text.substr(0, std::min(text.find('\0'), text.size()));
}

// An octal number field: blanks before it, a NUL or blank after it. False for anything
// else, the base-256 form of very large sizes included.
bool readOctal(std::string_view header, Field field, std::uint64_t& value) {
  std::string_view text = header.substr(field.offset, field.length);
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t first = at;
  value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '7'; ++at) {
    if (value > (UINT64_MAX >> 3)) return false;
    value = value * 8 + static_cast<std::uint64_t>(text[at] - '0');
  }
  if (at == first) return false;
  for (; at < text.size(); ++at) {
    if (text[at] != '\0' && text[at] != ' ') return false;
  }
  return true;
}

void putOctal(std::string& header, Field field, std::uint64_t value) {
  // Digits filling the field but for its terminating NUL.
  const std::size_t digits = field.length - 1;
  for (std::size_t i = digits; i-- > 0; value >>= 3) header[field.offset + i] = static_cast<char>('0' + (value & 7));
  header[field.offset + digits] = '\0';
}

// The header's byte sum with its checksum field counted as blanks; tars of old summed
// signed bytes, which is taken too.
bool checksumMatches(std::string_view header, std::uint64_t recorded) {
  std::uint64_t unsignedSum = 0;
  std::int64_t signedSum = 0;
  for (std::size_t i = 0; i < blockSize; ++i) {
    const bool inField = i >= checksumField.offset && i < checksumField.offset + checksumField.length;
    const char c = inField ? ' ' : header[i];
    unsignedSum += static_cast<unsigned char>(c);
    signedSum += static_cast<signed char>(c);
  }
  return recorded == unsignedSum || static_cast<std::int64_t>(recorded) == signedSum;
}

std::string header(const std::string& name, std::size_t size, std::int64_t modified) {
  std::string block(blockSize, '\0');
  block.replace(nameField.offset, name.size(), name);
  putOctal(block, modeField, 0644);
  putOctal(block, ownerField, 0);
  putOctal(block, groupField, 0);
  putOctal(block, sizeField, size);
  putOctal(block, timeField, static_cast<std::uint64_t>(std::max<std::int64_t>(modified, 0)));
  block[typeOffset] = '0';
  block.replace(magicField.offset, 8,
                std::string_view("ustar\0"
                                 "00",
                                 8));
  block.replace(checksumField.offset, checksumField.length, checksumField.length, ' ');
  std::uint64_t sum = 0;
  for (char c : block) sum += static_cast<unsigned char>(c);
  // Six digits, a NUL and the blank that was counted.
  for (std::size_t i = 6; i-- > 0; sum >>= 3) block[checksumField.offset + i] = static_cast<char>('0' + (sum & 7));
  block[checksumField.offset + 6] = '\0';
  return block;
}

std::string padding(std::size_t size) { return std::string((blockSize - size % blockSize) % blockSize, '\0'); }

}  // namespace

void checkArchiveMember(const ArchiveMember& member) {
  try {
    NumberReader reader(member.name, member.content);
    if (member.name == statusFileName) {
      Counters counters;
      readStatus(reader, counters);
    } else if (member.name.starts_with(weightsFileName)) {
      Network network;
      readWeights(reader, network);
    } else {
      while (!reader.atEnd()) reader.readSingle();
    }
  } catch (const console::Failure& failure) {
    throw ArchiveRefused(member.name,
                         "refused as dendra would read it: " + failure.standardText() + " (" + failure.place() + ")");
  }
}

namespace {

// A member's name as the folder's own file name; refused when it is anything else.
std::string memberName(std::string_view header) {
  std::string path(fieldText(header, nameField));
  const std::string_view prefix = fieldText(header, prefixField);
  if (!prefix.empty()) path = std::string(prefix) + "/" + path;
  std::string name = path;
  while (name.starts_with("./")) name.erase(0, 2);
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    throw ArchiveRefused(shown(path.empty() ? std::string("(a member without a name)") : path),
                         "is a path, not the name of a file in the folder; nothing was imported");
  }
  const auto& known = archiveFileNames();
  if (std::find(known.begin(), known.end(), name) == known.end()) {
    throw ArchiveRefused(shown(name),
                         "is not one of dendra's files (STATUS, WEIGHTS, GRAPHS1 to GRAPHS4, ERRFUNC, WEIGHTS0 "
                         "to WEIGHTS9); nothing was imported");
  }
  return name;
}

// The folder itself, as `tar -C folder .` puts it first.
bool isFolderItself(std::string_view header) {
  std::string name(fieldText(header, nameField));
  while (name.starts_with("./")) name.erase(0, 2);
  return header[typeOffset] == '5' && fieldText(header, prefixField).empty() && (name.empty() || name == ".");
}

std::string_view typeText(char type) {
  switch (type) {
    case '1': return "a hard link";
    case '2': return "a symbolic link";
    case '3':
    case '4': return "a device";
    case '5': return "a folder";
    case '6': return "a FIFO";
    default: return "not a plain file";
  }
}

}  // namespace

ArchiveRefused::ArchiveRefused(std::string member, const std::string& reason)
    : std::runtime_error(member.empty() ? reason : member + " " + reason), member_(std::move(member)) {}

const std::vector<std::string>& archiveFileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list(stateFileNames.begin(), stateFileNames.end());
    for (int digit = 0; digit <= 9; ++digit) list.push_back(weightFileName(digit));
    return list;
  }();
  return names;
}

std::vector<ArchiveMember> readFolderArchive(std::string_view archive) {
  std::vector<ArchiveMember> members;
  std::set<std::string> seen;
  std::size_t at = 0;
  for (;;) {
    if (archive.size() - at < blockSize) {
      throw ArchiveRefused({}, members.empty() && at == 0
                                   ? "The archive is empty or no tar archive; nothing was imported"
                                   : "The archive ends early (its end marker is missing: cut short?); nothing "
                                     "was imported");
    }
    const std::string_view block = archive.substr(at, blockSize);
    at += blockSize;
    if (block.find_first_not_of('\0') == std::string_view::npos) break;
    std::uint64_t recorded = 0;
    if (!fieldText(block, magicField).starts_with("ustar") || !readOctal(block, checksumField, recorded) ||
        !checksumMatches(block, recorded)) {
      throw ArchiveRefused({}, at == blockSize
                                   ? "This is no tar archive; nothing was imported"
                                   : "The archive is damaged after " +
                                         (members.empty() ? std::string("its start") : members.back().name) +
                                         " (a tar header fails its check); nothing was imported");
    }
    if (isFolderItself(block)) continue;
    const std::string name = memberName(block);
    const char type = block[typeOffset];
    if (type != '0' && type != '\0')
      throw ArchiveRefused(name, "is " + std::string(typeText(type)) + "; nothing was imported");
    std::uint64_t size = 0;
    if (!readOctal(block, sizeField, size)) throw ArchiveRefused(name, "has no readable size; nothing was imported");
    if (size > archiveMemberLimit) {
      throw ArchiveRefused(name, "is " + std::to_string(size) + " bytes, more than any of dendra's files holds (" +
                                     std::to_string(archiveMemberLimit) + " at most); nothing was imported");
    }
    if (archive.size() - at < size) {
      throw ArchiveRefused(name, "is cut short: the archive ends inside it; nothing was imported");
    }
    if (!seen.insert(name).second) throw ArchiveRefused(name, "is in the archive twice; nothing was imported");
    members.push_back({name, std::string(archive.substr(at, static_cast<std::size_t>(size)))});
    at += static_cast<std::size_t>(size + (blockSize - size % blockSize) % blockSize);
    if (at > archive.size()) at = archive.size();
  }
  if (members.empty()) throw ArchiveRefused({}, "The archive holds none of dendra's files; nothing was imported");

  const auto state = std::count_if(members.begin(), members.end(), [](const auto& m) { return isStateFile(m.name); });
  if (state != 0 && state != static_cast<long>(stateFileNames.size())) {
    for (std::string_view name : stateFileNames) {
      if (!seen.contains(std::string(name))) {
        throw ArchiveRefused(std::string(name),
                             "is missing: STATUS, WEIGHTS, GRAPHS1 to GRAPHS4 and ERRFUNC come together or not at "
                             "all; nothing was imported");
      }
    }
  }
  for (const ArchiveMember& member : members) checkArchiveMember(member);
  return members;
}

std::vector<std::string> importFolderArchive(std::string_view archive) {
  const std::vector<ArchiveMember> members = readFolderArchive(archive);
  FileSet set;
  std::vector<std::string> names;
  for (const ArchiveMember& member : members) {
    set.add(member.name).write(member.content);
    names.push_back(member.name);
  }
  set.commit();
  return names;
}

std::string exportFolderArchive() {
  struct Found {
    std::string name;
    std::string content;
    std::int64_t modified;
  };
  std::vector<Found> found;
  for (const std::string& name : archiveFileNames()) {
    const console::InputFile opened = console::openInputFile(name);
    if (opened.problem == console::InputFile::Problem::missing) continue;
    if (opened.file == nullptr) {
      throw ArchiveRefused(name, opened.problem == console::InputFile::Problem::notRegular
                                     ? "is no regular file; nothing was exported"
                                     : "cannot be read; nothing was exported");
    }
    Found file{name, {}, 0};
    struct stat status {};
    if (::fstat(::fileno(opened.file), &status) == 0) file.modified = static_cast<std::int64_t>(status.st_mtime);
    char chunk[8192];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, opened.file)) > 0;) {
      file.content.append(chunk, got);
      if (file.content.size() > archiveMemberLimit) break;
    }
    const bool failed = std::ferror(opened.file) != 0;
    std::fclose(opened.file);
    if (failed) throw console::Failure(console::Failure::Kind::file, "Device I/O error", "read " + name);
    if (file.content.size() > archiveMemberLimit) {
      throw ArchiveRefused(name, "is larger than any of dendra's files should be; nothing was exported");
    }
    found.push_back(std::move(file));
  }
  const auto state = std::count_if(found.begin(), found.end(), [](const Found& f) { return isStateFile(f.name); });
  if (state != static_cast<long>(stateFileNames.size())) {
    std::erase_if(found, [](const Found& f) { return isStateFile(f.name); });
  }
  if (found.empty()) throw ArchiveRefused({}, "The folder holds none of dendra's files; nothing was exported");

  std::string archive;
  for (const Found& file : found) {
    archive += header(file.name, file.content.size(), file.modified);
    archive += file.content;
    archive += padding(file.content.size());
  }
  archive.append(2 * blockSize, '\0');
  return archive;
}

std::string readArchiveFile(const std::string& path) {
  const console::InputFile opened = console::openInputFile(path);
  if (opened.file == nullptr) {
    throw ArchiveRefused({},
                         "Cannot read the archive '" + shown(path) + "'" +
                             (opened.problem == console::InputFile::Problem::missing      ? ": there is no such file"
                              : opened.problem == console::InputFile::Problem::notRegular ? ": it is no regular file"
                                                                                          : ": it may not be read"));
  }
  std::string bytes;
  char chunk[65536];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, opened.file)) > 0;) {
    bytes.append(chunk, got);
    if (bytes.size() > archiveSizeLimit) break;
  }
  const bool failed = std::ferror(opened.file) != 0;
  std::fclose(opened.file);
  if (failed) throw ArchiveRefused({}, "Cannot read the archive '" + shown(path) + "'" + ": a read failed");
  if (bytes.size() > archiveSizeLimit) {
    throw ArchiveRefused(
        {}, "The archive '" + shown(path) + "' is larger than a folder of dendra's files can be; nothing was imported");
  }
  return bytes;
}

}  // namespace tutor
