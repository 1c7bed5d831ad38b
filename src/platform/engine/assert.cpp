// The assertion handler.
#include "platform/engine/assert.h"

#include "platform/engine/log.h"

#include <cstdlib>
#include <string>

namespace df {
namespace {

void defaultHandler(const char* expression, const char* message, const char* file, int line) {
    log::error(std::string("assertion failed: ") + expression + " (" + message + ") at " + file + ":" +
               std::to_string(line));
}

AssertHandler g_handler = &defaultHandler;

} // namespace

AssertHandler setAssertHandler(AssertHandler handler) {
    AssertHandler previous = g_handler;
    g_handler = handler ? handler : &defaultHandler;
    return previous;
}

void assertFailed(const char* expression, const char* message, const char* file, int line) {
    g_handler(expression, message, file, line);
    // A handler that returns does not let the broken invariant run on.
    std::abort();
}

} // namespace df
