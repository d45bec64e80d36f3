// src/content/ContentCheck.h: checks that the content tables and the content they name agree: every
// pickup kind's picture is drawn and its sound made, every drawing is used, every card has its cell,
// every character's ownership flag is a saved key.
#pragma once

#include <string>
#include <vector>

namespace content {

// One line per fault, naming the kind or the drawing; empty when all is well. A fault of the pickup
// table itself throws as soon as the table is read.
std::vector<std::string> contentFaults();
// Throws std::logic_error listing every fault, so the game stops at start instead of showing nothing.
void checkContent();

}  // namespace content
