// The application: sets up the engine, the game's types and the stored progress, then runs the loop.
#include "app/app.h"

#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/world.h"

#include <cstdio>

namespace df::app {

int run(const CommandLine& options) {
    const std::filesystem::path prefsPath = options.prefs ? std::filesystem::path(*options.prefs) : PrefsStore::defaultPath();
    auto opened = PrefsStore::open(prefsPath);
    (void)opened;
    World world(WorldOptions{.seed = options.seed});
    const std::int64_t frames = options.frames.value_or(600);
    for (std::int64_t i = 0; i < frames; ++i) world.step(options.step);
    return 0;
}

} // namespace df::app
