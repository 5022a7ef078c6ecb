#pragma once
// A printed document as text: what --print-to appends to its file and what the page puts
// before the browser's print dialog and offers as a text file. Both come from the one
// document the program printed, so they cannot drift apart.

#include <string>
#include <string_view>
#include <vector>

namespace console {

// Code page 437 text as UTF-8; the controls that shape a printed page (tab, line feed,
// form feed, carriage return) stay as they are.
std::string printableUtf8(std::string_view bytes);

// The lines of a sheet of paper.
using PrintedPage = std::vector<std::string>;

// A printer's page: 66 lines, 11 inches at 6 lines an inch.
inline constexpr int printedPageLength = 66;

// `text` (printableUtf8's) on sheets as a printer lays it out: CR LF ends a line, a form
// feed ends the sheet and the next line starts the next one, and a sheet that is full
// goes on to the next. The line end after the last form feed starts no sheet of its own.
std::vector<PrintedPage> printedPages(std::string_view text, int pageLength = printedPageLength);

}  // namespace console
