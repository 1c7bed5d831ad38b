// The procedural textures: periodic value noise and simple patterns whose feature counts divide the
// tile, so that every texture continues across its own edges.
#include "platform/graphics/procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace df {

// Turns a texture name into a square RGBA8 image. generate finds the name's entry in a table built
// on first use, calls its shader once per pixel with u and v inside the tile, then clamps and
// rounds the colour to bytes. The shaders depend on u and v alone, layering fbm over valueNoise
// over hash with fixed seeds, so a name and size give the same pattern each time. Because lattice
// indices wrap at the period, opposite edges meet, and at relies on this by wrapping its
// coordinates too.
glm::u8vec4 TextureImage::at(int x, int y) const {
    // The remainder of a negative number is negative in C++, hence the added size: with size 16, x
    // = -1 gives -1, then 15, the last column.
    x = ((x % size) + size) % size;
    y = ((y % size) + size) % size;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

namespace {

// Integer hash to [0, 1): the same lattice values on every platform.
float hash(int x, int y, std::uint32_t seed) {
    // Multiplying as unsigned makes overflow wrap, where signed overflow would be undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(y) * 0xd8163841u ^
                      seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // A float holds 24 bits exactly, so the largest result is 16777215/16777216 and 1 is never
    // reached.
    return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

// Eases 0..1 with zero slope at both ends, so neighbouring noise cells join without a visible
// crease; 0.25 gives 0.15625.
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise on a lattice of periodX by periodY cells across the tile; u, v in tile units [0, 1).
// Unequal periods stretch it (wood grain, brushed metal).
float valueNoise(float u, float v, int periodX, int periodY, std::uint32_t seed) {
    const float x = u * static_cast<float>(periodX);
    const float y = v * static_cast<float>(periodY);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - static_cast<float>(x0));
    const float fy = smooth(y - static_cast<float>(y0));
    // The cell past the last reuses the first one's corners. With a period of 4 and u = 0.9, x is
    // 3.6, so its right corner is index 4, wrapped to 0: the value the left edge starts from.
    auto wrapX = [periodX](int i) { return ((i % periodX) + periodX) % periodX; };
    auto wrapY = [periodY](int i) { return ((i % periodY) + periodY) % periodY; };
    const float a = hash(wrapX(x0), wrapY(y0), seed);
    const float b = hash(wrapX(x0 + 1), wrapY(y0), seed);
    const float c = hash(wrapX(x0), wrapY(y0 + 1), seed);
    const float d = hash(wrapX(x0 + 1), wrapY(y0 + 1), seed);
    // Blends along x on the lower and upper lattice rows, then between those two results along y.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float valueNoise(float u, float v, int period, std::uint32_t seed) {
    return valueNoise(u, v, period, period, seed);
}

// Octaves of noise from `period` cells up, each twice as fine and half as strong; 0..1.
float fbm(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        // Doubling a whole period keeps it whole, so every octave still tiles: period 4 with 5
        // octaves runs 4, 8, 16, 32, 64. The seed changes per octave so that the layers don't
        // repeat one another's lattice values.
        sum += valueNoise(u, v, period << o, seed + static_cast<std::uint32_t>(o) * 7919u) * weight;
        total += weight;
        weight *= 0.5f;
    }
    // The weights fall short of 1 (three octaves add up to 0.875), so dividing by their sum
    // restores the full range.
    return sum / total;
}

glm::vec3 rgb(int r, int g, int b) {
    return glm::vec3(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)) / 255.0f;
}

using Shader = std::function<glm::vec3(float u, float v)>;

glm::vec3 checker(float u, float v) {
    const int cells = 8;
    // An even cell count keeps the alternation across the tile's edge: cell 7 is odd and the next
    // tile's cell 0 even.
    const bool odd = ((static_cast<int>(u * cells) + static_cast<int>(v * cells)) & 1) != 0;
    return odd ? rgb(90, 90, 96) : rgb(200, 200, 205);
}

glm::vec3 concrete(float u, float v) {
    const float base = fbm(u, v, 4, 5, 11);
    // Specks sit on a fixed 512 by 512 grid, whatever the image size; about 7% of its cells pass
    // the 0.93 threshold below.
    const float speck = hash(static_cast<int>(u * 512.0f), static_cast<int>(v * 512.0f), 12);
    float shade = 0.62f + (base - 0.5f) * 0.35f + (speck > 0.93f ? -0.08f : 0.0f);
    return glm::vec3(shade, shade, shade * 1.02f);
}

glm::vec3 bricks(float u, float v) {
    // 8 courses of 4 bricks; every other course shifted half a brick.
    const float rows = 8.0f, columns = 4.0f;
    const float y = v * rows;
    const int row = static_cast<int>(y);
    const float x = u * columns + ((row & 1) ? 0.5f : 0.0f);
    // A brick cut by the tile's edge must get one tint. In an odd row u = 0.9 gives x = 4.1,
    // column 4, wrapped to 0, the same column as u = 0.05 with x = 0.7.
    const int column = static_cast<int>(std::floor(x)) % static_cast<int>(columns);
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    const float mortar = 0.06f;
    const float grain = fbm(u, v, 8, 3, 21);
    // Bricks are twice as wide as high in tile units, so halving the limit along x keeps joints
    // even: 0.03 / 4 and 0.06 / 8 are both 0.0075 of the tile.
    if (fx < mortar * 0.5f || fx > 1.0f - mortar * 0.5f || fy < mortar || fy > 1.0f - mortar)
        return rgb(170, 165, 155) * (0.9f + grain * 0.2f);
    const float tint = hash(column, row, 22);
    return glm::mix(rgb(150, 68, 50), rgb(178, 96, 66), tint) * (0.85f + grain * 0.3f);
}

glm::vec3 planks(float u, float v) {
    const float count = 4.0f;
    const int plank = static_cast<int>(u * count);
    const float fx = u * count - static_cast<float>(plank);
    // Grain runs along the plank (v): fine across it, long along it.
    const float warp = fbm(u, v, 2, 2, 31) * 0.05f;
    const float grain = valueNoise(std::fmod(u + warp, 1.0f), v, 64, 4, 32);
    // 96 half turns make 48 whole waves across the tile, so the rings meet at its edges; the noise
    // bends them by up to 6 half turns.
    const float rings = 0.5f + 0.5f * std::sin((u * 96.0f + fbm(u, v, 4, 3, 33) * 6.0f) * 3.14159265f);
    const float tint = hash(plank, 0, 34);
    glm::vec3 wood = glm::mix(rgb(140, 98, 58), rgb(176, 128, 80), tint);
    wood *= 0.82f + 0.12f * rings + 0.1f * grain;
    if (fx < 0.025f || fx > 0.975f) wood *= 0.55f;
    return wood;
}

glm::vec3 grass(float u, float v) {
    const float patches = fbm(u, v, 4, 4, 41);
    const float blades = valueNoise(u, v, 128, 42);
    return glm::mix(rgb(84, 110, 58), rgb(130, 148, 84), patches) * (0.86f + 0.28f * blades);
}

glm::vec3 dirt(float u, float v) {
    const float base = fbm(u, v, 4, 5, 51);
    const float pebbles = valueNoise(u, v, 64, 52);
    glm::vec3 c = glm::mix(rgb(104, 80, 56), rgb(146, 118, 84), base);
    // Starts from zero at the threshold, so pebbles fade in without a hard rim, up to a mix of
    // 0.6.
    if (pebbles > 0.8f) c = glm::mix(c, rgb(160, 150, 136), (pebbles - 0.8f) * 3.0f);
    return c;
}

glm::vec3 metal(float u, float v) {
    // Brushed along X, with panel seams every half tile.
    const float brushed = valueNoise(u, v, 2, 61) * 0.3f + valueNoise(u, v, 4, 128, 62) * 0.15f;
    const float panel = std::fmod(u * 2.0f, 1.0f), panelV = std::fmod(v * 2.0f, 1.0f);
    float shade = 0.55f + brushed;
    if (panel < 0.012f || panel > 0.988f || panelV < 0.012f || panelV > 0.988f) shade *= 0.6f;
    return glm::vec3(shade * 0.96f, shade * 0.98f, shade);
}

glm::vec3 camo(float u, float v, std::uint32_t seed, const glm::vec3 (&palette)[4]) {
    const float a = fbm(u, v, 3, 4, seed);
    const float b = fbm(u, v, 4, 4, seed + 100);
    // The order decides overlaps: a high first field beats the second, which in turn beats a low
    // first field. What is left takes palette[0].
    if (a > 0.58f) return palette[3];
    if (b > 0.56f) return palette[2];
    if (a < 0.42f) return palette[1];
    return palette[0];
}

glm::vec3 gold(float u, float v) {
    const float sheen = fbm(u, v, 2, 4, 81);
    return glm::mix(rgb(176, 128, 34), rgb(250, 212, 96), sheen);
}

glm::vec3 carbon(float u, float v) {
    // A 2x2 twill weave, 16 tows across the tile.
    const float tows = 16.0f;
    const int tx = static_cast<int>(u * tows), ty = static_cast<int>(v * tows);
    const float fx = u * tows - static_cast<float>(tx), fy = v * tows - static_cast<float>(ty);
    // Tows switch direction every two steps, and each row moves the switch by one, which draws the
    // diagonal. The pattern repeats every 4 tows, so 16 fit the tile.
    const bool warp = (((tx + ty) / 2) & 1) == 0;
    const float across = warp ? fy : fx; // position across the tow
    const float shine = 0.35f + 0.65f * std::sin(across * 3.14159265f);
    return glm::vec3(0.08f, 0.085f, 0.095f) + glm::vec3(0.14f) * shine * (warp ? 1.0f : 0.7f);
}

struct Entry {
    const char* name;
    Shader shader;
};

const std::vector<Entry>& entries() {
    // Static storage lets the lambdas below use the palettes without capturing them, and keeps
    // them alive as long as the table.
    static const glm::vec3 woodland[4] = {rgb(84, 96, 56), rgb(58, 70, 40), rgb(96, 78, 52), rgb(34, 36, 28)};
    static const glm::vec3 desert[4] = {rgb(196, 172, 128), rgb(170, 140, 98), rgb(214, 196, 156), rgb(130, 104, 74)};
    static const glm::vec3 urban[4] = {rgb(140, 142, 146), rgb(98, 100, 106), rgb(186, 188, 190), rgb(52, 54, 58)};
    static const std::vector<Entry> list = {
        {"checker", checker},
        {"concrete", concrete},
        {"bricks", bricks},
        {"planks", planks},
        {"grass", grass},
        {"dirt", dirt},
        {"metal", metal},
        {"camo_woodland", [](float u, float v) { return camo(u, v, 71, woodland); }},
        {"camo_desert", [](float u, float v) { return camo(u, v, 72, desert); }},
        {"camo_urban", [](float u, float v) { return camo(u, v, 73, urban); }},
        {"gold", gold},
        {"carbon", carbon},
    };
    return list;
}

} // namespace

const std::vector<std::string>& ProceduralTextures::names() {
    // Derived from the table, so a shader added there is also listed here and found by exists.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const Entry& e : entries()) out.emplace_back(e.name);
        return out;
    }();
    return list;
}

bool ProceduralTextures::exists(std::string_view name) {
    return std::find(names().begin(), names().end(), name) != names().end();
}

std::optional<TextureImage> ProceduralTextures::generate(std::string_view name, int size) {
    const auto found = std::find_if(entries().begin(), entries().end(), [&](const Entry& e) { return e.name == name; });
    if (found == entries().end()) return std::nullopt;
    // Sizes below 16 are raised, so callers should read the image's own size rather than assume
    // the one they asked for.
    size = std::max(16, size);
    TextureImage image;
    image.size = size;
    image.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const float inv = 1.0f / static_cast<float>(size);
    std::size_t i = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres, so the pattern is sampled the same way at every edge.
            const glm::vec3 c = glm::clamp(found->shader((static_cast<float>(x) + 0.5f) * inv,
                                                         (static_cast<float>(y) + 0.5f) * inv),
                                           0.0f, 1.0f);
            // The clamp above keeps the rounded value within 0..255, so the narrowing cast loses
            // nothing; 0.5 becomes 128.
            image.pixels[i++] = static_cast<std::uint8_t>(std::lround(c.r * 255.0f));
            image.pixels[i++] = static_cast<std::uint8_t>(std::lround(c.g * 255.0f));
            image.pixels[i++] = static_cast<std::uint8_t>(std::lround(c.b * 255.0f));
            image.pixels[i++] = 255;
        }
    }
    return image;
}

} // namespace df
