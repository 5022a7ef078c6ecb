#pragma once
// The main menu: the hub every activity returns to.

#include "console/keys.h"
#include "tutor/tutor.h"

namespace tutor {

// What a menu key starts. Every activity ends with returnToMainMenu.
using Activity = void (*)(Tutor&);

// The activity a menu key starts, or nullptr when the key is not one of the menu's
// (the exit key included: the menu handles it itself).
Activity menuActivity(console::Key key);

// Arms UnexpectedCondition and draws the menu screen.
void drawMainMenu(Tutor& tutor);

// Draws the menu afresh after every activity (GoToMainMenu) and every recovered failure.
// Returns the exit status once the closing screen has ended the program; RecoveryFailed
// and anything that is not a Failure pass through.
int mainMenu(Tutor& tutor);

}  // namespace tutor
