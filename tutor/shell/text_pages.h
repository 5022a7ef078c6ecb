#pragma once
// The four introduction pages, the version screen of start-up and the closing screen.
// None of them touches the network or a file; each draws and waits for a key.

#include <string_view>

#include "console/console.h"

namespace tutor {

inline constexpr int introductionPageCount = 4;

// Page 1 to 4; returns after a key (keys typed ahead are discarded first).
void showIntroductionPage(console::Console& console, int page);
// Returns after a key (keys typed ahead are discarded first).
void showVersionScreen(console::Console& console);
// Waits for a key without discarding typed-ahead keys, then leaves the screen blank in
// 15 on 0, border 0. The caller ends the program with closingExitStatus.
void showClosingScreen(console::Console& console);
inline constexpr int closingExitStatus = 0;

// The notice lines of the name box, each centred on column 41 inside it.
inline constexpr std::string_view versionNotice[] = {
    "The dendra-kemtab project",
    "Free software under the MIT licence",
    "Source and issues: the project repository",
};
inline constexpr std::string_view makerLines[] = {
    "The dendra-kemtab project",
    "Free software under the MIT licence",
    "Source: the project repository",
    "Issues: the project issue tracker",
};

}  // namespace tutor
