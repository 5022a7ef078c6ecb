#pragma once
// A console header as the console's include rule sees it: what the console may use, and
// three ways of reaching into a device or a program.
#include <vector>

#include "console/screen.h"
#include "project_info.h"
#include "console/terminal/terminal_device.h"
#include "console/web/web_device.h"
#include "tutor/tutor.h"
