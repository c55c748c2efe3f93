#pragma once

#include <string>

struct WindowModuleEntries;

// Loads the window module from its place beside the program's libraries
// (fixed at build time relative to the program, the same in the build tree
// and an installation), once; nullptr with error set to what went wrong and
// what to do.
const WindowModuleEntries* LoadWindowModule(std::string& error);
