#pragma once
// A model header as the model's include rule sees it: what the model may use, and three
// ways of reaching up into the screens.
#include <vector>

#include "console/failure.h"
#include "console/number_text.h"
#include "tutor/model/network.h"
#include "tutor/screen_base/frame.h"
#include <console/console.h>
#include "../files/state_files.h"
