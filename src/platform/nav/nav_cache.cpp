// Cache files: a header (magic, format version, key, tile count), then per tile its grid cell, size and
// Detour data. Written to a temporary file and renamed, so a crash never leaves half a file under the key.
#include "platform/nav/nav_cache.h"

#include "platform/engine/log.h"

#include <DetourNavMesh.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace df {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kMagic = 0x564e4644; // "DFNV"
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint32_t kMaxTileBytes = 64u << 20; // larger than any tile a level bakes

fs::path s_override;

// Written and read back as raw memory, so the layout is the file format: 4 + 4 + 8 + 4 + 4 = 24
// bytes, with `reserved` filling the last eight-byte step. A change to either header struct needs
// a new kFormatVersion, or older files would be misread.
struct FileHeader {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint64_t key;
    std::uint32_t tileCount;
    std::uint32_t reserved;
};

struct TileHeader {
    std::int32_t x, y;
    std::uint32_t size;
};

// 16 digits and the terminating zero fill the 17 characters. Leading zeros keep every name the
// same length: key 255 becomes 00000000000000ff.
std::string hex(std::uint64_t key) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(key));
    return text;
}

// Copies the next sizeof(T) bytes and moves `at` past them; on false both `at` and `out` are
// unchanged. `at` must not exceed bytes.size(), or the unsigned subtraction wraps. memcpy is
// needed because a header after a tile of odd size may be misaligned for T.
template <class T>
bool readPod(const std::vector<char>& bytes, std::size_t& at, T& out) {
    if (bytes.size() - at < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

} // namespace

fs::path navCacheDirectory() {
    if (!s_override.empty()) return s_override;
    // An empty or relative XDG_CACHE_HOME fails the absolute test and falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "dropfront" / "navmesh";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".cache" / "dropfront" / "navmesh";
    return fs::temp_directory_path() / "dropfront" / "navmesh";
}

void setNavCacheDirectory(fs::path directory) { s_override = std::move(directory); }

fs::path navCacheFile(std::uint64_t key) { return navCacheDirectory() / (hex(key) + ".navmesh"); }

// Reads the whole file, then walks it with the single offset `at`. A missing file is an ordinary
// miss and stays silent; a file that exists but cannot be opened yields no bytes and is rejected
// with a warning at the magic test.
std::optional<NavMeshData> loadNavCache(std::uint64_t key) {
    const fs::path file = navCacheFile(key);
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto reject = [&](const std::string& why) -> std::optional<NavMeshData> {
        log::warning("nav: cache file " + file.string() + " ignored: " + why + "; baking again");
        return std::nullopt;
    };
    std::size_t at = 0;
    FileHeader header{};
    if (!readPod(bytes, at, header) || header.magic != kMagic) return reject("not a navigation mesh file");
    if (header.version != kFormatVersion)
        return reject("format version " + std::to_string(header.version) + ", expected " +
                      std::to_string(kFormatVersion));
    // The name already carries the key, so this catches a file copied or renamed to another key's
    // name.
    if (header.key != key) return reject("it holds another level's mesh");
    NavMeshData data;
    data.key = key;
    for (std::uint32_t i = 0; i < header.tileCount; ++i) {
        TileHeader tile{};
        // readPod has moved past the tile header before the remaining bytes are counted: with 100
        // left, the 12-byte header leaves 88, so a size of 90 is rejected. The size cap also keeps
        // the length within the int that addTiles hands to Detour.
        if (!readPod(bytes, at, tile) || tile.size > kMaxTileBytes || bytes.size() - at < tile.size)
            return reject("cut short at tile " + std::to_string(i));
        // The memcpy below reads a full dtMeshHeader from the tile's data.
        if (tile.size < sizeof(dtMeshHeader)) return reject("tile " + std::to_string(i) + " is too small");
        NavTile& out = data.tiles.emplace_back();
        out.x = tile.x;
        out.y = tile.y;
        out.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + tile.size));
        at += tile.size;
        dtMeshHeader mesh{};
        std::memcpy(&mesh, out.data.data(), sizeof mesh);
        // Detour places a tile by the grid cell in its own header, while removeTiles looks it up
        // by NavTile's x and y. Were the two to differ, the tile could be added but never found
        // again.
        if (mesh.magic != DT_NAVMESH_MAGIC || mesh.version != DT_NAVMESH_VERSION || mesh.x != tile.x ||
            mesh.y != tile.y)
            return reject("tile " + std::to_string(i) + " is not Detour data of this version");
    }
    if (at != bytes.size()) return reject("trailing bytes after the last tile");
    return data;
}

bool saveNavCache(const NavMeshData& data) {
    const fs::path file = navCacheFile(data.key);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        log::warning("nav: cannot create the cache folder " + file.parent_path().string() + ": " + ec.message());
        return false;
    }
    // A temporary name of this writer's own: two games baking the same level at once (a window and a headless
    // run, parallel tests) would otherwise write one temporary file, and the second rename finds it gone.
    static std::atomic<unsigned> s_writes{0};
    // For process 4120 the first write ends in ".navmesh.4120-0.tmp". loadNavCache opens only the
    // name without that ending, so it does not pick up a half-written file.
    const fs::path temporary =
        file.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(s_writes.fetch_add(1)) + ".tmp";
    {
        // The enclosing block closes the stream, and so writes out its buffer, before the rename
        // below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const FileHeader header{kMagic, kFormatVersion, data.key, static_cast<std::uint32_t>(data.tiles.size()), 0};
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        for (const NavTile& tile : data.tiles) {
            const TileHeader th{tile.x, tile.y, static_cast<std::uint32_t>(tile.data.size())};
            out.write(reinterpret_cast<const char*>(&th), sizeof th);
            out.write(reinterpret_cast<const char*>(tile.data.data()), static_cast<std::streamsize>(tile.data.size()));
        }
        if (!out) {
            log::warning("nav: cannot write cache file " + temporary.string());
            fs::remove(temporary, ec);
            return false;
        }
    }
    // Both names are in one folder, hence on one file system, where a rename replaces any earlier
    // file under this key in a single step.
    fs::rename(temporary, file, ec);
    if (ec) {
        // The message is logged before the clean-up because fs::remove overwrites `ec`.
        log::warning("nav: cannot store cache file " + file.string() + ": " + ec.message());
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace df
