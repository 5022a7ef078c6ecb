#include "console/number_text.h"

#include <stdexcept>

namespace console {

std::string numberText(int) { throw std::logic_error("numberText(int) is not built yet"); }
std::string numberText(float) { throw std::logic_error("numberText(float) is not built yet"); }
std::string maskedText(std::string_view, double) { throw std::logic_error("maskedText is not built yet"); }

}  // namespace console
