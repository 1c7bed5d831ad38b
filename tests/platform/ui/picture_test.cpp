// Pictures: PNG files decoded into pixels, refused with the file and the reason when they cannot be shown,
// checked by the asset check and by scenes that name them.
#include "platform/engine/asset_catalog.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_file.h"
#include "platform/engine/schema.h"
#include "platform/render/window.h"
#include "platform/ui/image.h"
#include "platform/ui/picture_library.h"
#include "platform/ui/ui_types.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace df {
namespace {

namespace fs = std::filesystem;

// A picture whose every pixel tells where it is: red grows to the right, green downwards.
RgbaImage gradient(glm::ivec2 size) {
    RgbaImage image;
    image.size = size;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            // Four bytes for each pixel: red, green, blue, alpha. The cast wraps from the seventh
            // column on (7 * 40 = 280 becomes 24), which does no harm in the large pictures, where
            // only size or damage matters. Alpha varies too, so a decoder that dropped it would be
            // noticed.
            image.pixels.insert(image.pixels.end(),
                                {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 40), 7,
                                 static_cast<std::uint8_t>(255 - x)});
        }
    }
    return image;
}

// The failed assertion returns from this helper only, so the calling test runs on with the file
// missing.
void write(const fs::path& path, const RgbaImage& image) {
    std::string error;
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(writePng(path, image, error)) << error;
}

// Opened in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, not an error.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lays out the smallest asset folder the check accepts apart from one gap: a build list with the
// scene Cards, whose single Image names the picture "card". The pictures folder is left out, so
// each test decides what it holds.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene check needs these types to recognise "Image" and its fields. The registry is
        // global and this runs before each test, so registering the same types again has to be
        // allowed.
        registerEngineTypes(TypeRegistry::global());
        registerUiTypes(TypeRegistry::global());
        // An ofstream does not create folders and would fail without a word, so the folder has to
        // exist before the scene is written.
        fs::create_directories(assets() / "scenes");
        std::ofstream(assets() / "build.json") << R"({"scenes": ["Cards"]})";
        writeScene("card");
        log::setEcho(false);
        log::clearCaptured();
    }
    void TearDown() override { log::setEcho(true); }

    fs::path assets() const { return dir.path() / "assets"; }
    // The name goes into the JSON as it is, so it must not contain quotes or backslashes.
    void writeScene(const std::string& picture) {
        std::ofstream(assets() / "scenes" / "Cards.json")
            << R"({"objects": [{"name": "Card", "components": [{"type": "Image", "picture": ")" << picture
            << R"(", "color": [1, 1, 1, 0.5]}]}]})";
    }
    std::vector<LoadError> check() const { return checkAssets(assets(), TypeRegistry::global()); }

    test::TempDir dir{"picture"};
};

TEST_F(PictureTest, APngIsReadIntoRgbaRowsFromTheTop) {
    const RgbaImage written = gradient({5, 3});
    write(assets() / "pictures" / "card.png", written);
    PictureLibrary library(assets());
    const std::shared_ptr<const Picture> picture = library.picture("card");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size, glm::ivec2(5, 3));
    // Equal bytes prove row order and channel order at once, since red depends on the column and
    // green on the row.
    EXPECT_EQ(picture->pixels, written.pixels);
    // Compares pointers, not pixels: the second request must return the same object.
    EXPECT_EQ(library.picture("card"), picture) << "decoded once and kept";
}

TEST_F(PictureTest, WhatCannotBeShownIsRefusedWithTheFileAndTheReason) {
    const fs::path good = dir / "good.png";
    write(good, gradient({64, 64})); // large enough that half of it ends inside the pixel data
    const std::string bytes = bytesOf(good);
    std::ofstream(dir / "text.png") << "not a picture at all";
    std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // One pixel over the limit in width alone, giving 4097 x 1.
    write(dir / "wide.png", gradient({kMaxPictureSide + 1, 1}));

    struct Case {
        const char* file;
        const char* found; // a part of what the error says was found
    };
    for (const Case& c : {Case{"missing.png", "no such file"}, Case{"text.png", "libpng cannot read"},
                          Case{"cut.png", "damaged"}, Case{"wide.png", "4097x1"}}) {
        // The path to read and the name to report are separate arguments. The error has to carry
        // the second, here under "shown/", and not the temporary folder.
        const Result<Picture> loaded = loadPicture(dir / c.file, std::string("shown/") + c.file);
        ASSERT_FALSE(loaded.ok()) << c.file;
        ASSERT_EQ(loaded.errors().size(), 1u) << c.file;
        const LoadError& e = loaded.errors().front();
        EXPECT_EQ(e.file, std::string("shown/") + c.file);
        EXPECT_NE(e.found.find(c.found), std::string::npos) << c.file << ": " << e.message();
    }
}

TEST_F(PictureTest, TheLibraryReportsABrokenPictureOnceAndShowsNothingForIt) {
    fs::create_directories(assets() / "pictures");
    std::ofstream(assets() / "pictures" / "card.png") << "garbage";
    PictureLibrary library(assets());
    EXPECT_EQ(library.picture("card"), nullptr);
    // Asked again on purpose: the failure has to be remembered, or the count of reports below
    // would be 2.
    EXPECT_EQ(library.picture("card"), nullptr);
    // Points at a place outside the pictures folder, so the name itself is refused.
    EXPECT_EQ(library.picture("../scenes/Cards"), nullptr);
    int reports = 0;
    bool badName = false;
    for (const LogLine& line : log::captured()) {
        if (line.level != LogLevel::Error) continue;
        if (line.text.find("assets/pictures/card.png") != std::string::npos) ++reports;
        badName = badName || line.text.find("not a usable asset name") != std::string::npos;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(badName) << "a name reaching out of the folder";
}

TEST_F(PictureTest, TheAssetCheckReadsEveryPictureAndScenesMayNameOnlyThoseThatExist) {
    // The scene names "card", which is not there yet.
    std::vector<LoadError> errors = check();
    ASSERT_EQ(errors.size(), 1u) << describe(errors);
    EXPECT_EQ(errors[0].file, "assets/scenes/Cards.json");
    // A path into the JSON: the first object, its first component, the field "picture".
    EXPECT_EQ(errors[0].location, "/objects/0/components/0/picture");

    write(assets() / "pictures" / "card.png", gradient({4, 4}));
    EXPECT_TRUE(check().empty()) << describe(check());
    // Declared before the world that uses its resolver, so it is destroyed after it.
    AssetLibrary library(assets());
    WorldOptions options;
    options.sceneResolver = library.resolver();
    World world(std::move(options));
    ASSERT_TRUE(world.loadSceneNow("Cards"));
    const Image* card = world.findObjectOfType<Image>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->picture, "card");

    // No scene names this picture, yet the check must find it, because it reads the whole folder.
    // The text file is an error for being there at all.
    std::ofstream(assets() / "pictures" / "broken.png") << "garbage";
    std::ofstream(assets() / "pictures" / "notes.txt") << "a note";
    errors = check();
    ASSERT_EQ(errors.size(), 2u) << describe(errors);
    std::vector<std::string> files{errors[0].file, errors[1].file};
    // Sorted so that the test does not depend on the order in which the check visits files.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"assets/pictures/broken.png", "assets/pictures/notes.txt"}));
}

} // namespace
} // namespace df
