// Models: glTF files read into the game's frame with their tree, meshes, materials, textures and skins;
// broken ones refused naming the file and what is wrong, by the loader, the library and the asset check.
#include "platform/graphics/model_library.h"

#include "platform/engine/asset_catalog.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/log.h"
#include "platform/engine/schema.h"
#include "platform/graphics/graphics_types.h"
#include "support/temp_dir.h"
#include "test_model.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace df {
namespace {

namespace fs = std::filesystem;
using test::Figure;

// Tests reading glTF models at three levels: loadModel on one file, ModelLibrary, which caches by
// name, and checkAssets over a whole folder. Most files come from Figure, which builds a small
// skinned model in memory and writes it as .glb or .gltf; broken ones are made by changing one
// thing in it or by writing junk. Loader and check report through LoadError values, while the
// library returns null and logs, so its test counts captured log lines. Each test writes below its
// own fixture's temporary folder.
class ModelLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes(TypeRegistry::global());
        registerGraphicsTypes(TypeRegistry::global());
        log::setEcho(false);
        // Captured lines are shared by the whole process; without this, errors logged by an
        // earlier test would be counted too.
        log::clearCaptured();
    }
    // The echo setting outlives the fixture, so it is switched back on for the tests that follow.
    void TearDown() override { log::setEcho(true); }

    fs::path models() const { return dir.path() / "assets" / "models"; }

    test::TempDir dir{"model"};
};

TEST_F(ModelLibraryTest, AFigureLoadsWithItsTreeMaterialsAndSkinMirroredIntoTheGameFrame) {
    // The same figure goes through both containers, and everything below has to hold for each. The
    // trace names the one that failed.
    for (const char* file : {"figure.glb", "figure.gltf"}) {
        SCOPED_TRACE(file);
        Figure::build().write(models() / file);
        const Result<ModelData> loaded = loadModel(models() / file, file);
        // Stops here on failure, because reading the result below needs a loaded model.
        ASSERT_TRUE(loaded.ok()) << describe(loaded.errors());
        const ModelData& m = *loaded;

        ASSERT_EQ(m.nodes.size(), 7u);
        // The body's node stands beside the skeleton rather than under it, hence two roots.
        EXPECT_EQ(m.roots, (std::vector<int>{Figure::kBody, Figure::kHips}));
        EXPECT_EQ(m.nodes[Figure::kUpperLeg].name, "LeftUpperLeg");
        EXPECT_EQ(m.nodes[Figure::kUpperLeg].parent, Figure::kHips);
        EXPECT_EQ(m.nodes[Figure::kChest].children, (std::vector<int>{Figure::kBadge}));
        // The model's left is +X in the file and -X here.
        EXPECT_EQ(m.nodes[Figure::kUpperLeg].position, glm::vec3(-0.1f, -0.05f, 0.0f));

        ASSERT_EQ(m.meshes.size(), 2u);
        const ModelPrimitive& body = m.meshes[0].primitives.at(0);
        ASSERT_EQ(body.positions.size(), 48u);
        // Colours and joints are stored per vertex, so their counts must match the positions.
        EXPECT_EQ(body.colors.size(), 48u);
        EXPECT_EQ(body.joints.size(), 48u);
        EXPECT_EQ(body.material, 0);
        // Every triangle faces out by the game's rule (the cross product of its first two edges), as the
        // primitives do, and agrees with the file's normals.
        for (std::size_t i = 0; i < body.indices.size(); i += 3) {
            const glm::vec3 a = body.positions[body.indices[i]], b = body.positions[body.indices[i + 1]],
                            c = body.positions[body.indices[i + 2]];
            // Mirroring one axis turns a triangle inside out unless its index order is reversed
            // too. A loader that mirrored positions and normals alone would make this product
            // negative.
            ASSERT_GT(glm::dot(glm::cross(b - a, c - a), body.normals[body.indices[i]]), 0.0f) << "triangle " << i / 3;
        }
        const ModelPrimitive& badge = m.meshes[1].primitives.at(0);
        ASSERT_EQ(badge.normals.size(), 4u) << "computed when the file has none";
        // The badge is flat and faces +Z, so each computed normal has to be that axis.
        for (const glm::vec3& n : badge.normals) EXPECT_NEAR(glm::distance(n, glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
        EXPECT_EQ(badge.uvs.at(0), glm::vec2(0, 1));

        ASSERT_EQ(m.materials.size(), 2u);
        EXPECT_EQ(m.materials[0].baseColor, Figure::kBodyColor);
        EXPECT_EQ(m.materials[0].alphaMode, ModelAlphaMode::Opaque);
        const ModelMaterial& badgeMaterial = m.materials[1];
        EXPECT_EQ(badgeMaterial.emissive, glm::vec3(1.0f, 0.5f, 0.0f));
        EXPECT_TRUE(badgeMaterial.doubleSided);
        EXPECT_EQ(badgeMaterial.alphaMode, ModelAlphaMode::Mask);
        // The glTF default is 0.5, so 0.3 can only have come from the file.
        EXPECT_FLOAT_EQ(badgeMaterial.alphaCutoff, 0.3f);
        // An index into the model's textures, not a flag: 0 is the first texture, read just below.
        ASSERT_EQ(badgeMaterial.baseColorTexture, 0);
        const ModelTexture& texture = m.textures.at(0);
        EXPECT_EQ(texture.size, glm::ivec2(2, 2));
        // Four bytes a pixel, so 2 * 2 * 4 = 16 values.
        EXPECT_EQ(texture.pixels,
                  (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0}));

        ASSERT_EQ(m.skins.size(), 1u);
        // These are node indices. Node 4 is the badge and no joint, so from there on a joint's
        // place in this list and its node differ by more: place 3 is node 5.
        EXPECT_EQ(m.skins[0].joints, (std::vector<int>{1, 2, 3, 5, 6}));
        // At rest each joint's world matrix undoes its inverse bind: skinning leaves the body where it was made.
        const std::vector<glm::mat4> world = restWorldMatrices(m);
        for (std::size_t j = 0; j < m.skins[0].joints.size(); ++j) {
            // world is indexed by node and inverseBind by place in the joint list, so the node has
            // to be looked up through joints[j].
            const glm::mat4 product = world[static_cast<std::size_t>(m.skins[0].joints[j])] * m.skins[0].inverseBind[j];
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) EXPECT_NEAR(product[c][r], c == r ? 1.0f : 0.0f, 1e-5f) << "joint " << j;
        }
        // Bounds: the body's boxes (the badge sits inside the torso's front).
        EXPECT_NEAR(m.boundsMin.x, -0.16f, 1e-5f);
        EXPECT_NEAR(m.boundsMax.x, 0.15f, 1e-5f);
        EXPECT_NEAR(m.boundsMin.y, 0.5f, 1e-5f);
        EXPECT_NEAR(m.boundsMax.y, 1.5f, 1e-5f);
    }
}

TEST_F(ModelLibraryTest, ReferenceSkinningWeighsTheJointsAndLeavesAnUnweightedVertex) {
    const glm::mat4 up = glm::translate(glm::mat4(1.0f), {0, 1, 0});
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
    const std::vector<glm::mat4> joints = {up, turn};
    const glm::vec3 p(1, 0, 0);
    // The first four numbers choose joints and the next four weigh them. All weight is on joint 0,
    // which lifts (1,0,0) by one.
    EXPECT_EQ(skinPosition(joints, {0, 1, 0, 0}, {1, 0, 0, 0}, p), glm::vec3(1, 1, 0));
    const glm::vec3 half = skinPosition(joints, {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, p);
    EXPECT_NEAR(glm::distance(half, glm::vec3(0.5f, 1.0f, 0.0f)), 0.0f, 1e-5f) << "the average of (1,1,0) and (0,1,0)";
    // Weights of 2 and 2 add up to 4, so each counts as a half and the result equals the one
    // above.
    const glm::vec3 scaled = skinPosition(joints, {0, 1, 0, 0}, {2.0f, 2.0f, 0, 0}, p);
    EXPECT_NEAR(glm::distance(scaled, half), 0.0f, 1e-5f) << "weights are scaled to add up to one";
    // With no weight at all there is nothing to scale by, so the position comes back as it was.
    EXPECT_EQ(skinPosition(joints, {0, 1, 0, 0}, glm::vec4(0.0f), p), p);
    // Joint 1 turns +X to +Y, and the normal has to turn with it.
    EXPECT_NEAR(glm::distance(skinNormal(joints, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0}), glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
}

// Each broken file names the file, and its error says where and what.
TEST_F(ModelLibraryTest, BrokenFilesAreRefusedNamingTheFileAndWhatIsWrong) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> write; // writes models/<what>.gltf or .glb
        const char* file;
        const char* says; // part of the one error's message
    };
    // Returns a writer that builds the figure with one change applied, so a case differs from a
    // good file in a single place. The change is captured by value because the writer runs later,
    // from the table, after this call has returned.
    const auto figure = [](std::function<void(test::GltfBuilder&)> change, const char* extension = ".gltf") {
        return [change, extension](const fs::path& path) { Figure::build(change).write(path.string() + extension); };
    };
    // The figure as a .gltf whose first image is a file beside it (or, with "..", outside its folder).
    const auto imageFile = [](const char* uri, const char* bytes) {
        return [uri, bytes](const fs::path& path) {
            // The figure is first written whole and then edited as JSON, so the rest of the file
            // stays valid.
            Figure::build().write(path.string() + ".gltf");
            nlohmann::json doc = nlohmann::json::parse(std::ifstream(path.string() + ".gltf"));
            // Replaces the whole image entry, so that the uri is the only source left for the
            // picture.
            doc["images"][0] = {{"uri", uri}};
            std::ofstream(path.string() + ".gltf") << doc.dump();
            // The bytes are written as a C string, so a sample ends at its first zero byte. A uri
            // starting with ".." puts the file above the models folder.
            std::ofstream(path.parent_path() / uri) << bytes;
        };
    };
    // Each case writes a model under its own name, so none overwrites another's. Where a message
    // gives numbers they follow from the change: dropping one of five joints leaves 4 against 5
    // matrices, and joint 40 lies beyond the seven nodes, 0 to 6.
    const std::vector<Case> cases = {
        {"json",
         [](const fs::path& p) {
             // This case comes first and writes with a plain stream, so it has to make the folder
             // itself.
             fs::create_directories(p.parent_path());
             std::ofstream(p.string() + ".gltf") << R"({"asset": {"version": "2.0"}, "nodes": [)";
         },
         ".gltf", "a glTF 2.0 file that parses"},
        {"index", figure([](test::GltfBuilder& b) {
             // The badge has vertices 0 to 3, so the 4 is one too high; it stands at place 5,
             // counted from 0.
             b.model.meshes[1].primitives[0].indices = b.indices({0, 1, 2, 0, 2, 4});
         }),
         ".gltf", "/meshes/1/primitives/0/indices: expected indices below the primitive's 4 vertices, found 4 at 5"},
        {"joint", figure([](test::GltfBuilder& b) { b.model.skins[0].joints[4] = 40; }), ".gltf",
         "/skins/0/joints/4: expected a node of the file (0 to 7 - 1), found 40"},
        {"weights", figure([](test::GltfBuilder& b) { b.model.skins[0].joints.pop_back(); }), ".gltf",
         "/skins/0/inverseBindMatrices: expected one matrix a joint (4), found 5"},
        {"noposition", figure([](test::GltfBuilder& b) { b.model.meshes[1].primitives[0].attributes.erase("POSITION"); }),
         ".gltf", "/meshes/1/primitives/0/attributes: expected a POSITION attribute"},
        {"twoparents", figure([](test::GltfBuilder& b) { b.model.nodes[Figure::kHips].children.push_back(Figure::kBadge); }),
         ".gltf", "/nodes/3/children/0: expected a node that has no other parent, found node 4 again"},
        {"cycle", figure([](test::GltfBuilder& b) { b.model.nodes[Figure::kBadge].children.push_back(Figure::kHips); }),
         ".gltf", "a node that is its own ancestor"},
        {"stride", figure([](test::GltfBuilder& b) { b.model.bufferViews[0].byteLength -= 4; }), ".gltf",
         "/accessors/0: expected elements inside the buffer view"},
        {"joints", figure([](test::GltfBuilder& b) {
             // One joint over the limit, 128 + 1 = 129. They all name the same valid node, so no
             // entry is out of range.
             b.model.skins[0].joints.assign(kMaxSkinJoints + 1, Figure::kHips);
             // Takes the matrices away; five of them against 129 joints would be a second mistake
             // in the same skin.
             b.model.skins[0].inverseBindMatrices = -1;
         }, ".glb"),
         ".glb", "/skins/0/joints: expected at most 128 joints, found 129"},
        {"image", imageFile("image.png", "not a picture"), ".gltf", "image 0: neither a PNG nor a JPEG"},
        // A JPEG's frame header claiming 16385 pixels a side: refused before anything is decoded.
        {"bigjpeg", imageFile("image.jpg", "\xFF\xD8\xFF\xC0\x01\x11\x08\x40\x01\x40\x01\x03"), ".gltf",
         "more than 4096 a side"},
        // Elements closer together than their size (the inverse bind matrices here) would let a small view stand
        // for a huge accessor.
        {"narrowstride", figure([](test::GltfBuilder& b) {
             // The view is found through accessor 0. Its elements are 4 x 4 float matrices of 16 *
             // 4 = 64 bytes, far more than this stride.
             b.model.bufferViews[static_cast<std::size_t>(b.model.accessors[0].bufferView)].byteStride = 4;
         }),
         ".gltf", "/byteStride: expected a stride of at least the element's 64 bytes, found 4"},
        {"outside", imageFile("../outside.png", "\x89PNG"), ".gltf", "a file outside the model's folder"},
        {"missingbuffer",
         [](const fs::path& p) {
             Figure::build().write(p.string() + ".gltf");
             // The .gltf itself stays intact; only the buffer it names is removed.
             fs::remove(p.parent_path() / "missingbuffer.bin");
         },
         ".gltf", "a glTF 2.0 file that parses"},
        {"huge",
         [](const fs::path& p) {
             std::ofstream(p.string() + ".glb") << "glTF";
             // Grows the four-byte file to one byte over the limit without writing 32 MiB from
             // memory. The content is no valid model either, so the expected message shows that
             // the size is judged first.
             fs::resize_file(p.string() + ".glb", kMaxModelFileBytes + 1);
         },
         ".glb", "expected a model file of at most 32 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write(models() / c.what);
        const std::string file = std::string(c.what) + c.file;
        // The second argument is the name to show in errors. It differs from the path on disk, so
        // the check on e.file proves which of the two is used.
        const Result<ModelData> loaded = loadModel(models() / file, "shown/" + file);
        ASSERT_FALSE(loaded.ok());
        ASSERT_FALSE(loaded.errors().empty());
        // Only the first error is compared, so the mistake a case is about has to be reported
        // first.
        const LoadError& e = loaded.errors().front();
        EXPECT_EQ(e.file, "shown/" + file);
        // Looks for a part of the message, so a case spells out only what matters to it; the full
        // text is printed on failure.
        EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
    }
}

TEST_F(ModelLibraryTest, TheLibraryKeepsAModelAndReportsABrokenOneOnceAndDrawsNothingOfIt) {
    // Written before the plain stream below, which cannot create the models folder.
    Figure::build().write(models() / "figure.glb");
    std::ofstream(models() / "broken.glb") << "glTF but not really";
    ModelLibrary library(dir.path() / "assets");
    const std::shared_ptr<const ModelData> figure = library.model("figure");
    ASSERT_NE(figure, nullptr);
    // Compares the pointers, so an equal model read a second time would not pass.
    EXPECT_EQ(library.model("figure"), figure) << "read once and kept";
    EXPECT_EQ(library.model("broken"), nullptr);
    // Asked for again on purpose: the failure has to be remembered as well, or the log would hold
    // two lines for it.
    EXPECT_EQ(library.model("broken"), nullptr);
    EXPECT_EQ(library.model("absent"), nullptr);
    // This path leads to a file that exists, so it must be the name itself that is refused.
    EXPECT_EQ(library.model("../models/figure"), nullptr);
    int broken = 0, absent = 0, badName = 0;
    for (const LogLine& line : log::captured()) {
        if (line.level != LogLevel::Error) continue;
        // The comparison is a bool that adds 0 or 1, so each counter ends as the number of lines
        // holding its text.
        broken += line.text.find("assets/models/broken.glb") != std::string::npos;
        absent += line.text.find("model \"absent\"") != std::string::npos;
        badName += line.text.find("not a usable asset name") != std::string::npos;
    }
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(absent, 1);
    EXPECT_EQ(badName, 1);
}

TEST_F(ModelLibraryTest, TheAssetCheckReadsEveryModelAndTemplatesMayNameOnlyThoseThatExist) {
    const fs::path assets = dir.path() / "assets";
    fs::create_directories(assets / "prefabs");
    // Lists no scenes, so the errors below come from the models and the template alone.
    std::ofstream(assets / "build.json") << R"({"scenes": []})";
    // Names a model that does not exist yet. The template is never edited; renaming the figure
    // further down is what makes it right.
    std::ofstream(assets / "prefabs" / "Trooper.json")
        << R"({"root": {"name": "Trooper", "components": [{"type": "ModelRenderer", "model": "trooper"}]}})";
    Figure::build().write(models() / "figure.gltf"); // with figure.bin beside it, which it names
    std::ofstream(models() / "stray.bin") << "nobody names this";
    std::ofstream(models() / "broken.glb") << "not a model";

    std::vector<LoadError> errors = checkAssets(assets, TypeRegistry::global());
    std::vector<std::string> messages;
    // Errors about a model file as a whole have an empty location, which is why two of the
    // expected strings end in a space.
    for (const LoadError& e : errors) messages.push_back(e.file + " " + e.location);
    // The order is part of the expectation: models before prefabs, and by name among the models.
    EXPECT_EQ(messages, (std::vector<std::string>{"assets/models/broken.glb ", "assets/models/stray.bin ",
                                                  "assets/prefabs/Trooper.json /root/components/0/model"}))
        << describe(errors);

    fs::remove(models() / "stray.bin");
    fs::remove(models() / "broken.glb");
    // Gives the template the model it asks for, which settles the last of the three errors.
    fs::rename(models() / "figure.gltf", models() / "trooper.gltf");
    // The renamed .gltf still names figure.bin, which is beside it.
    errors = checkAssets(assets, TypeRegistry::global());
    EXPECT_TRUE(errors.empty()) << describe(errors);
}

} // namespace
} // namespace df
