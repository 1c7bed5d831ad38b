// The application: sets up the engine, the game's types and the stored progress, then runs the loop.
#pragma once

#include "app/command_line.h"

namespace df::app {

// Runs the game as the command line asks; returns the process exit code.
int run(const CommandLine& options);

} // namespace df::app
