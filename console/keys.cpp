#include "console/keys.h"

namespace console {

std::string Key::characters() const {
  switch (kind) {
    case Kind::none: return {};
    case Kind::ordinary: return std::string(1, static_cast<char>(code));
    case Kind::extended: return std::string{'\0', static_cast<char>(code)};
  }
  return {};
}

}  // namespace console
