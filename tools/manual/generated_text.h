#pragma once
// The parts of the manual's Markdown that the generator writes: blocks between
// "<!-- generated: NAME -->" and "<!-- end generated -->", filled from the real programs.

#include <map>
#include <string>

namespace manual {

using Blocks = std::map<std::string, std::string>;

// `document` with every block's content replaced by blocks[NAME]. Throws for a block the
// generator does not know or an unclosed block.
std::string fillBlocks(const std::string& document, const Blocks& blocks, const std::string& documentName);

// The blocks of `document` with the content they hold now.
Blocks blocksIn(const std::string& document);

}  // namespace manual
