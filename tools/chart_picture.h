#pragma once
// The chart picture that kemtab loads from kemtab.bsv at start-up.

#include "console/screen.h"

namespace tools {

console::TextScreen drawChartPicture();

}  // namespace tools
