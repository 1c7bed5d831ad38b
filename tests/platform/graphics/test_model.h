// Small glTF models built in code with tinygltf and written as .glb or .gltf, in glTF's own frame
// (right-handed, the model's left at +X), for the model tests.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace df::test {

// Assembles a tinygltf model in memory and writes it to disk, then uses that to make one small
// skinned figure that tests can alter. The typed helpers flatten their vectors into scalars and
// pass them to accessor(), which appends the bytes to one shared buffer and returns the index that
// primitives and skins refer to. Figure::build() adds nodes, skin, meshes, materials and scene,
// linking them by index, so the order of its calls matters. It runs the caller's change last and
// returns the builder, ready for write().
class GltfBuilder {
public:
    GltfBuilder() {
        model.asset.version = "2.0";
        model.buffers.emplace_back();
    }

    // An accessor over new bytes at the end of buffer 0.
    template <class T>
    int accessor(const std::vector<T>& values, int type, int componentType, std::size_t components, bool normalized = false) {
        // Each view starts on a multiple of four, as glTF asks of vertex data: three 16-bit
        // indices end at byte 6, so the next view begins at 8. The padding belongs to no view.
        std::vector<unsigned char>& data = model.buffers[0].data;
        while (data.size() % 4 != 0) data.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = values.size() * sizeof(T);
        data.resize(data.size() + view.byteLength);
        std::memcpy(data.data() + view.byteOffset, values.data(), view.byteLength);
        model.bufferViews.push_back(view);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(model.bufferViews.size() - 1);
        a.componentType = componentType;
        a.type = type;
        // Counts elements, not scalars: 72 floats of three components make 24 vertices. The length
        // of values must be a multiple of components.
        a.count = values.size() / components;
        a.normalized = normalized;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }
    int vec3s(const std::vector<glm::vec3>& v) {
        std::vector<float> f;
        for (const glm::vec3& x : v) f.insert(f.end(), {x.x, x.y, x.z});
        const int at = accessor(f, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, 3);
        // POSITION wants its bounds.
        glm::vec3 low(1e30f), high(-1e30f);
        for (const glm::vec3& x : v) low = glm::min(low, x), high = glm::max(high, x);
        // These go on the accessor just appended, so nothing may add another between the
        // accessor() call and here.
        model.accessors.back().minValues = {low.x, low.y, low.z};
        model.accessors.back().maxValues = {high.x, high.y, high.z};
        return at;
    }
    int vec4s(const std::vector<glm::vec4>& v) {
        std::vector<float> f;
        for (const glm::vec4& x : v) f.insert(f.end(), {x.x, x.y, x.z, x.w});
        return accessor(f, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT, 4);
    }
    int vec2s(const std::vector<glm::vec2>& v) {
        std::vector<float> f;
        for (const glm::vec2& x : v) f.insert(f.end(), {x.x, x.y});
        return accessor(f, TINYGLTF_TYPE_VEC2, TINYGLTF_COMPONENT_TYPE_FLOAT, 2);
    }
    int indices(const std::vector<std::uint16_t>& v) {
        return accessor(v, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 1);
    }
    // The numbers are positions in the skin's joint list, not node indices.
    int joints(const std::vector<glm::u16vec4>& v) {
        std::vector<std::uint16_t> f;
        for (const glm::u16vec4& x : v) f.insert(f.end(), {x.x, x.y, x.z, x.w});
        return accessor(f, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 4);
    }
    // Written column by column, the order glTF stores, which puts a translation in floats 12 to 14
    // of its sixteen.
    int matrices(const std::vector<glm::mat4>& v) {
        std::vector<float> f;
        for (const glm::mat4& m : v)
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) f.push_back(m[c][r]);
        return accessor(f, TINYGLTF_TYPE_MAT4, TINYGLTF_COMPONENT_TYPE_FLOAT, 16);
    }

    // The parent must already have been added, since its child list is extended here. A node with
    // parent -1 is a root and is not drawn until a scene lists it.
    int node(const std::string& name, glm::vec3 translation, int parent = -1) {
        tinygltf::Node n;
        n.name = name;
        n.translation = {translation.x, translation.y, translation.z};
        model.nodes.push_back(n);
        const int at = static_cast<int>(model.nodes.size() - 1);
        if (parent >= 0) model.nodes[static_cast<std::size_t>(parent)].children.push_back(at);
        return at;
    }

    // A box's 24 corners (flat faces) in glTF's frame, triangles counter-clockwise seen from outside.
    struct Box {
        std::vector<glm::vec3> positions, normals;
        std::vector<std::uint16_t> indices;
    };
    // Appends to whatever the box already holds, 24 vertices and 36 indices a call, so several
    // boxes can share one mesh.
    static void addBox(Box& into, glm::vec3 centre, glm::vec3 half) {
        // Each row is a face's outward normal and two edge directions whose cross product, first
        // by second, is that normal. Swapping the two edges would turn the face's triangles inside
        // out.
        const glm::vec3 faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                       {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                       {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
        for (const auto& f : faces) {
            const auto first = static_cast<std::uint16_t>(into.positions.size());
            // Multiplying by half keeps just the extent along each axis: for the +X face, n * half
            // is (half.x, 0, 0), which moves the centre out to that face.
            const glm::vec3 n = f[0], u = f[1] * half, v = f[2] * half, c = centre + n * half;
            for (const glm::vec3 corner : {c - u - v, c + u - v, c + u + v, c - u + v}) {
                into.positions.push_back(corner);
                into.normals.push_back(n);
            }
            // Two triangles share the diagonal from corner 0 to corner 2. Adding first offsets
            // them past earlier faces and boxes; being 16-bit, it limits a mesh to 65536 vertices.
            for (const int i : {0, 1, 2, 0, 2, 3}) into.indices.push_back(static_cast<std::uint16_t>(first + i));
        }
    }

    // Takes four bytes per pixel, row by row from the top, and returns the texture's index, which
    // is what a material refers to, rather than the image's.
    int pngImage(int width, int height, const std::vector<std::uint8_t>& rgba) {
        tinygltf::Image image;
        image.width = width;
        image.height = height;
        image.component = 4;
        image.bits = 8;
        image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
        image.image = rgba;
        image.mimeType = "image/png";
        image.name = "image" + std::to_string(model.images.size());
        model.images.push_back(image);
        tinygltf::Texture texture;
        texture.source = static_cast<int>(model.images.size() - 1);
        model.textures.push_back(texture);
        return static_cast<int>(model.textures.size() - 1);
    }

    void write(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        tinygltf::TinyGLTF writer;
        // Any extension other than exactly .glb gives indented text. Images are embedded in both
        // forms.
        const bool binary = path.extension() == ".glb";
        // A .gltf keeps its buffer beside it; a .glb holds everything.
        writer.WriteGltfSceneToFile(&model, path.string(), true, binary, !binary, binary);
    }

    tinygltf::Model model;
};

// The figure: a skinned body (a torso on the chest, a leg on the upper and lower leg) under a mesh node
// that is itself moved (skinning ignores it), the hips' tree of bones, and a badge on the chest, drawn
// without a skin, with no normals of its own, a texture, emissive colour, two sides and an alpha cut-off.
struct Figure {
    // Node indices.
    static constexpr int kBody = 0, kHips = 1, kSpine = 2, kChest = 3, kBadge = 4, kUpperLeg = 5, kLowerLeg = 6;
    // In glTF's frame: the torso's centre, on the chest; a leg's corner bound half to each leg bone.
    static constexpr glm::vec3 kTorsoCentre{0.0f, 1.3f, 0.0f};
    // With the half size used in build(), the leg spans y 0.5 to 0.9, from the lower leg's joint
    // to just below the upper leg's at 0.95.
    static constexpr glm::vec3 kLegCentre{0.1f, 0.7f, 0.0f};
    static constexpr glm::vec4 kBodyColor{0.2f, 0.4f, 0.8f, 1.0f};
    // Which vertex of the body is the first of the leg's box.
    static constexpr std::size_t kFirstLegVertex = 24;

    // The change sees the finished model, so it can edit anything by index, but nothing is derived
    // again afterwards: moving a bone's node leaves its inverse bind matrix at the old rest
    // position.
    static GltfBuilder build(const std::function<void(GltfBuilder&)>& change = {}) {
        GltfBuilder b;
        // The nodes must be added in the order of the constants above, because parents, joints and
        // the scene use those constants instead of the returned indices.
        b.node("Body", {0.0f, 0.0f, 0.5f});
        b.node("Hips", {0.0f, 1.0f, 0.0f});
        b.node("Spine", {0.0f, 0.1f, 0.0f}, kHips);
        b.node("Chest", {0.0f, 0.15f, 0.0f}, kSpine);
        b.node("Badge", {0.0f, 0.1f, 0.12f}, kChest);
        b.node("LeftUpperLeg", {0.1f, -0.05f, 0.0f}, kHips);
        b.node("LeftLowerLeg", {0.0f, -0.45f, 0.0f}, kUpperLeg);
        // Rest world positions of the joints (no rotations): hips 1.0, spine 1.1, chest 1.25, legs.
        const std::vector<glm::vec3> jointRest = {{0, 1.0f, 0}, {0, 1.1f, 0}, {0, 1.25f, 0}, {0.1f, 0.95f, 0}, {0.1f, 0.5f, 0}};
        tinygltf::Skin skin;
        // Same order as jointRest, since matrices pair with joints by position. In this list the
        // chest is 2, the upper leg 3 and the lower leg 4, the numbers the vertices use below.
        skin.joints = {kHips, kSpine, kChest, kUpperLeg, kLowerLeg};
        std::vector<glm::mat4> inverseBind;
        // With no rotation or scale, the inverse is the negated position: the lower leg at (0.1,
        // 0.5, 0) gets a shift of (-0.1, -0.5, 0). At rest, bone and inverse cancel and vertices
        // stay where they were made.
        for (const glm::vec3& p : jointRest) inverseBind.push_back(glm::translate(glm::mat4(1.0f), -p));
        skin.inverseBindMatrices = b.matrices(inverseBind);
        b.model.skins.push_back(skin);

        GltfBuilder::Box body;
        // The torso goes first, so its 24 vertices make the leg's start at kFirstLegVertex.
        GltfBuilder::addBox(body, kTorsoCentre, {0.15f, 0.2f, 0.1f});
        GltfBuilder::addBox(body, kLegCentre, {0.06f, 0.2f, 0.06f});
        std::vector<glm::u16vec4> joints;
        std::vector<glm::vec4> weights, colors;
        for (std::size_t i = 0; i < body.positions.size(); ++i) {
            const bool leg = i >= kFirstLegVertex;
            // Leg corners lie at y 0.5 or 0.9, so comparing with the centre at 0.7 picks the
            // bottom ones, which are shared by both leg bones.
            const bool low = leg && body.positions[i].y < kLegCentre.y;
            // The second slot names the lower leg for every vertex, but its weight is 0 except on
            // those bottom corners.
            joints.emplace_back(leg ? 3 : 2, 4, 0, 0);
            weights.push_back(low ? glm::vec4(0.5f, 0.5f, 0, 0) : glm::vec4(1, 0, 0, 0));
            // Vertex colour multiplies the material's base colour, so the leg's blue becomes 0.8 *
            // 0.5 = 0.4 while the torso keeps 0.8.
            colors.emplace_back(1.0f, 1.0f, leg ? 0.5f : 1.0f, 1.0f);
        }
        tinygltf::Primitive skinned;
        skinned.mode = TINYGLTF_MODE_TRIANGLES;
        skinned.attributes["POSITION"] = b.vec3s(body.positions);
        skinned.attributes["NORMAL"] = b.vec3s(body.normals);
        skinned.attributes["JOINTS_0"] = b.joints(joints);
        skinned.attributes["WEIGHTS_0"] = b.vec4s(weights);
        skinned.attributes["COLOR_0"] = b.vec4s(colors);
        skinned.indices = b.indices(body.indices);
        skinned.material = 0;
        tinygltf::Mesh bodyMesh;
        bodyMesh.name = "BodyMesh";
        bodyMesh.primitives.push_back(skinned);
        b.model.meshes.push_back(bodyMesh);

        // The badge: a quad facing +Z, in the chest's frame.
        tinygltf::Primitive badge;
        badge.mode = TINYGLTF_MODE_TRIANGLES;
        badge.attributes["POSITION"] = b.vec3s({{-0.05f, -0.05f, 0}, {0.05f, -0.05f, 0}, {0.05f, 0.05f, 0}, {-0.05f, 0.05f, 0}});
        // Texture v runs downwards in glTF, so the quad's bottom corners take 1 and the image
        // appears upright.
        badge.attributes["TEXCOORD_0"] = b.vec2s({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        badge.indices = b.indices({0, 1, 2, 0, 2, 3});
        badge.material = 1;
        tinygltf::Mesh badgeMesh;
        badgeMesh.name = "BadgeMesh";
        badgeMesh.primitives.push_back(badge);
        b.model.meshes.push_back(badgeMesh);

        tinygltf::Material bodyMaterial;
        bodyMaterial.name = "Cloth";
        bodyMaterial.pbrMetallicRoughness.baseColorFactor = {kBodyColor.r, kBodyColor.g, kBodyColor.b, kBodyColor.a};
        tinygltf::Material badgeMaterial;
        badgeMaterial.name = "Badge";
        badgeMaterial.pbrMetallicRoughness.baseColorTexture.index =
            b.pngImage(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0});
        badgeMaterial.emissiveFactor = {1.0, 0.5, 0.0};
        badgeMaterial.doubleSided = true;
        badgeMaterial.alphaMode = "MASK";
        // The image's last pixel has alpha 0, below this cut-off, and the other three are opaque,
        // so masking has something to remove and something to keep.
        badgeMaterial.alphaCutoff = 0.3;
        b.model.materials = {bodyMaterial, badgeMaterial};

        b.model.nodes[kBody].mesh = 0;
        b.model.nodes[kBody].skin = 0;
        b.model.nodes[kBadge].mesh = 1;
        tinygltf::Scene scene;
        // Just the roots are listed; the remaining bones and the badge are reached through the
        // hips' children.
        scene.nodes = {kBody, kHips};
        b.model.scenes.push_back(scene);
        b.model.defaultScene = 0;
        if (change) change(b);
        return b;
    }
};

} // namespace df::test
