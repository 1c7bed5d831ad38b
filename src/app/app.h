// The application: sets up the engine, the game's types and the stored progress, then runs the loop.
#pragma once

#include "app/command_line.h"

#include <filesystem>
#include <string>
#include <vector>

namespace df {
class World;
}

namespace df::app {

// Runs the game as the command line asks; returns the process exit code.
int run(const CommandLine& options);

// The systems every running world has from the start: physics, navigation, animation assets, sound,
// tracers, decals, the touch-input kit with the shipped input map, adverts, the device and the quality
// settings. (A world without them, as in tests, gets physics and navigation with its first body,
// collider or agent.)
void addEngineSystems(World& world, const std::filesystem::path& assetDir, bool windowed);

// The splash scene (the first of the build list) places the sound manager that every later scene plays
// through; a run that starts past it (--level, --scene) gets the same manager before its first scene, so
// that it is not silent. Call it before the first scene loads.
void bringSoundManager(World& world, const std::string& startScene, const std::vector<std::string>& buildList);

} // namespace df::app
