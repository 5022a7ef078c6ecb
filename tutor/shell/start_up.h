#pragma once
// What dendra does before the main menu first shows.

#include "tutor/tutor.h"

namespace tutor {

// Builds the pattern tables, makes sure the seven state files exist (recreating the
// whole set when one is missing), loads them and shows the version screen. Returns
// when the main menu is due; RecoveryFailed passes through.
void startUp(Tutor& tutor);

}  // namespace tutor
