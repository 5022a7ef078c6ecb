#pragma once
// A chart header as chart_core's rule sees it: the printer seam, the window library's
// interface and the console, then a printer, a device and the window library's insides.
#include "chart/chart_tables.h"
#include "console/console.h"
#include "console/printer/printer.h"
#include "windows/window_library.h"
#include "console/printer/system_printer.h"
#include "console/terminal/terminal_device.h"
#include "windows/window_table.h"
