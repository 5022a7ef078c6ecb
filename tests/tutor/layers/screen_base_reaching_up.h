#pragma once
// A screen_base header as its rule sees it: the model, the console and the base itself,
// then a feature's header and a menu, which sit above it.
#include "console/console.h"
#include "tutor/model/network.h"
#include "tutor/screen_base/frame.h"
#include "tutor/tutor.h"
#include "tutor/files/state_files.h"
#include "tutor/shell/main_menu.h"
