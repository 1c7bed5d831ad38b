// The on-disk mesh cache: a second start loads, a changed level bakes again, a damaged file is never
// trusted, and games storing the same mesh at once all succeed.
#include "nav_scene.h"
#include "platform/nav/nav_bake.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace df::test {
namespace {

// Builds the level in one fresh world after another and asks each surface whether its mesh was
// baked or loaded from disk. The key in the mesh data names the cache file and depends on the
// level, so a plain restart finds the stored file while a shifted wall misses it. navBakeCount
// runs on across worlds, so tests compare it with a value taken beforehand. References from before
// a restart are dead after it, because restart replaces the world that owns them.
class NavCache : public NavScene {
protected:
    // A fresh world with the same level: a second start of the game.
    NavMeshSurface& restart(float wallX = 0.0f) {
        world = makeWorld();
        return level(wallX);
    }
};

TEST_F(NavCache, ASecondStartLoadsAndAChangedLevelBakesAgain) {
    const int before = navBakeCount();
    NavMeshSurface& first = level();
    EXPECT_EQ(first.bakeSource(), NavBakeSource::Baked);
    EXPECT_EQ(navBakeCount(), before + 1);
    ASSERT_TRUE(std::filesystem::exists(navCacheFile(first.data()->key)));
    // Copied out together with the path below, since restart destroys the world that `first` lives
    // in.
    const std::uint64_t key = first.data()->key;
    const NavMeshPath baked = nav().mesh().calculatePath({0, 0, -5}, {0, 0, 5});

    NavMeshSurface& second = restart();
    EXPECT_EQ(second.bakeSource(), NavBakeSource::Cache);
    EXPECT_EQ(navBakeCount(), before + 1);
    EXPECT_EQ(second.data()->key, key);
    const NavMeshPath loaded = nav().mesh().calculatePath({0, 0, -5}, {0, 0, 5});
    EXPECT_EQ(loaded.corners, baked.corners); // the same mesh

    NavMeshSurface& moved = restart(1.0f);
    EXPECT_EQ(moved.bakeSource(), NavBakeSource::Baked);
    EXPECT_EQ(navBakeCount(), before + 2);
    EXPECT_NE(moved.data()->key, key);

    // A changed setting is a changed level too.
    world = makeWorld();
    GameObject& root = world->createObject("Level");
    box("Floor", {0, -0.5f, 0}, {20, 1, 20}, root);
    box("Wall", {0, 1, 0}, {10, 2, 0.5f}, root);
    box("Island", {22, -0.5f, 0}, {4, 1, 4}, root);
    NavMeshSurface& surface = root.addComponent<NavMeshSurface>();
    // Adding the component has already built a mesh with the default radius; the check reads the
    // result of the second build, for which no file is stored.
    surface.agentRadius = 0.3f;
    surface.buildNavMesh();
    EXPECT_EQ(surface.bakeSource(), NavBakeSource::Baked);
}

TEST_F(NavCache, ADamagedCacheFileIsIgnoredWithAWarningAndRebaked) {
    const std::uint64_t key = level().data()->key;
    const std::filesystem::path file = navCacheFile(key);
    std::vector<char> good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The damage below reaches byte 40 and cuts the file in half, so it must be well longer than
    // that.
    ASSERT_GT(good.size(), 200u);
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    std::vector<char> wrongVersion = good;
    wrongVersion[4] = 99;
    std::vector<char> wrongTile = good;
    // Byte 40 is four bytes into Detour's tile header, behind its magic number. The XOR changes
    // the byte whatever it holds, while a fixed value might happen to equal it.
    wrongTile[24 + 12 + 4] ^= 0x7f; // the first tile's Detour version
    // The trailing byte leaves everything before it intact, so it is only caught if the loader
    // compares the file's full length with what it read.
    const Case cases[] = {
        {"cut short", std::vector<char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"another format version", wrongVersion},
        {"a tile of another Detour version", wrongTile},
        {"empty", {}},
        {"trailing bytes",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The stream has to close at the end of this block, or restart could read a file whose
            // bytes are not all written.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        }
        log::clearCaptured();
        const int before = navBakeCount();
        NavMeshSurface& again = restart();
        EXPECT_EQ(again.bakeSource(), NavBakeSource::Baked);
        EXPECT_EQ(navBakeCount(), before + 1);
        const auto& lines = log::captured();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
            return l.level == LogLevel::Warning && l.text.find("cache file") != std::string::npos;
        }));
        EXPECT_TRUE(nav().mesh().samplePosition({3, 0, 3}, 0.5f).hit);
        // The rebake put a good file back.
        EXPECT_EQ(restart().bakeSource(), NavBakeSource::Cache);
    }
}

// Two games baking the same level at once (a window beside a headless run, parallel tests) both store it, and
// the file they leave loads.
TEST_F(NavCache, GamesStoringTheSameMeshAtOnceAllSucceed) {
    const NavMeshData data = *level().data();
    // With a new folder nothing is stored yet, so the writers also race to create both
    // directories.
    setNavCacheDirectory(cacheDir() / "fresh" / "navmesh"); // the folder and its parent do not exist yet
    constexpr int kWriters = 6;
    constexpr int kSaves = 40;
    std::vector<pid_t> writers;
    for (int i = 0; i < kWriters; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            // The exit code carries the number of failed saves, at most 40, which fits the eight
            // bits an exit status keeps. _exit skips destructors and exit handlers, so a child
            // neither tears down the fixture it shares with the parent nor carries on with the
            // tests.
            for (int n = 0; n < kSaves; ++n) failed += saveNavCache(data) ? 0 : 1;
            ::_exit(failed);
        }
        writers.push_back(pid);
    }
    int failed = 0;
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code, so all its saves count as failed.
        failed += WIFEXITED(status) ? WEXITSTATUS(status) : kSaves;
    }
    EXPECT_EQ(failed, 0) << "saves that found their temporary file gone";
    const std::optional<NavMeshData> loaded = loadNavCache(data.key);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->tiles.size(), data.tiles.size());
    // Nothing is left behind but the mesh itself.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cacheDir() / "fresh" / "navmesh"))
        ++files;
    // All 240 saves have the same key and so the same file name; a second entry would be a
    // leftover temporary file.
    EXPECT_EQ(files, 1);

    // A second start of the game reads that file.
    EXPECT_EQ(restart().bakeSource(), NavBakeSource::Cache);
}

TEST_F(NavCache, AFolderThatCannotBeMadeIsNamedInAWarningAndTheLevelStillBakes) {
    std::filesystem::create_directories(cacheDir());
    // A regular file where a parent folder is needed makes creation fail for every user, even one
    // whom permissions would not stop.
    std::ofstream(cacheDir() / "blocked") << "a file where the folder should be";
    setNavCacheDirectory(cacheDir() / "blocked" / "navmesh");
    NavMeshSurface& surface = level();
    EXPECT_EQ(surface.bakeSource(), NavBakeSource::Baked);
    EXPECT_TRUE(nav().mesh().samplePosition({3, 0, 3}, 0.5f).hit);
    const auto& lines = log::captured();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) {
        return l.level == LogLevel::Warning && l.text.starts_with("nav: cannot create the cache folder " +
                                                                  (cacheDir() / "blocked" / "navmesh").string());
    }));
}

TEST_F(NavCache, TheCacheFolderFollowsTheOverrideThenXdgThenHome) {
    EXPECT_EQ(navCacheDirectory(), cacheDir());
    // An empty path lifts the override, so the calls below fall through to the environment.
    setNavCacheDirectory({});
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A copy, because setenv may invalidate the pointer getenv gave. Afterwards `xdg` only tells
    // whether the variable was set.
    const std::string saved = xdg ? xdg : "";
    ::setenv("XDG_CACHE_HOME", "/tmp/xdg-cache", 1);
    EXPECT_EQ(navCacheDirectory(), std::filesystem::path("/tmp/xdg-cache/dropfront/navmesh"));
    ::setenv("XDG_CACHE_HOME", "relative", 1); // not absolute: ignored
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_EQ(navCacheDirectory(), std::filesystem::path(home) / ".cache/dropfront/navmesh");
    }
    // The environment belongs to the whole process, so later tests would see the change. A
    // variable that was not set is removed again, not left empty.
    if (xdg) {
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CACHE_HOME");
    }
    setNavCacheDirectory(cacheDir());
}

} // namespace
} // namespace df::test
