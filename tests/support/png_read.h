// Reading a PNG file back into pixels, for tests that look at what the window drew.
#pragma once

#include "platform/render/window.h"

#include <filesystem>
#include <optional>
#include <string>

namespace df::test {

// The picture as RGBA8, rows top to bottom; empty with the reason in `error` when it cannot be read.
std::optional<RgbaImage> readPng(const std::filesystem::path& path, std::string& error);

} // namespace df::test
