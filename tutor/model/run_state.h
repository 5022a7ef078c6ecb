#pragma once
// What a run of the tutor knows, apart from its screen and its error routes: the network,
// the patterns, the STATUS counters and the flags the menus show.

#include <cstdint>

#include "tutor/model/network.h"
#include "tutor/model/state_format.h"

namespace tutor {

struct RunState {
  Network network;
  Patterns patterns;
  Counters counters;
  bool untrainedFlag = false;   // "YES" while true
  bool truthSavedFlag = false;  // "YES" while true
  std::int16_t lastWeightFileNumber = 0;
};

}  // namespace tutor
