// Internal invariants: DF_ASSERT checks a condition that only a bug in the engine or the game can break.
// The handler is replaceable (tests install one that throws); the default one logs and aborts.
#pragma once

namespace df {

using AssertHandler = void (*)(const char* expression, const char* message, const char* file, int line);

// Installs a handler and returns the previous one; null restores the default.
AssertHandler setAssertHandler(AssertHandler handler);
[[noreturn]] void assertFailed(const char* expression, const char* message, const char* file, int line);

} // namespace df

#define DF_ASSERT(condition, message)                                          \
    do {                                                                       \
        if (!(condition)) ::df::assertFailed(#condition, message, __FILE__, __LINE__); \
    } while (false)
