// Procedural textures: every name makes a texture, the same each time, seamless when tiled.
#include "platform/graphics/procedural_textures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace df {
namespace {

// Mean absolute difference per channel between two columns (or rows) of pixels.
double stepBetween(const TextureImage& image, int a, int b, bool columns) {
    double sum = 0.0;
    for (int i = 0; i < image.size; ++i) {
        const glm::u8vec4 p = columns ? image.at(a, i) : image.at(i, a);
        const glm::u8vec4 q = columns ? image.at(b, i) : image.at(i, b);
        for (int c = 0; c < 3; ++c) sum += std::abs(static_cast<int>(p[c]) - static_cast<int>(q[c]));
    }
    return sum / (image.size * 3.0);
}

TEST(ProceduralTextures, EveryNameIsDeterministicOpaqueAndSeamless) {
    ASSERT_EQ(ProceduralTextures::names().size(), 12u);
    for (const std::string& name : ProceduralTextures::names()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ProceduralTextures::exists(name));
        const auto image = ProceduralTextures::generate(name, 128);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->size, 128);
        ASSERT_EQ(image->pixels.size(), 128u * 128u * 4u);
        EXPECT_EQ(image->pixels, ProceduralTextures::generate(name, 128)->pixels) << "deterministic";

        bool varied = false;
        for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
            EXPECT_EQ(image->pixels[i + 3], 255);
            if (image->pixels[i] != image->pixels[0]) varied = true;
        }
        EXPECT_TRUE(varied) << "a texture, not a flat colour";

        // Across the wrap (last column to the first) the texture steps no more than it does between
        // neighbouring columns inside the tile; the same for rows.
        for (const bool columns : {true, false}) {
            double worstInside = 0.0;
            for (int i = 0; i + 1 < image->size; ++i)
                worstInside = std::max(worstInside, stepBetween(*image, i, i + 1, columns));
            EXPECT_LE(stepBetween(*image, image->size - 1, 0, columns), worstInside * 1.1 + 1.0)
                << (columns ? "left column continues the right one" : "top row continues the bottom one");
        }
    }
}

TEST(ProceduralTextures, UnknownNamesAreNotTextures) {
    for (const char* name : {"", "Bricks", "plaid", "bricks "}) {
        EXPECT_FALSE(ProceduralTextures::exists(name)) << '"' << name << '"';
        EXPECT_FALSE(ProceduralTextures::generate(name)) << '"' << name << '"';
    }
}

} // namespace
} // namespace df
