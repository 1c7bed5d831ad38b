// View models out of cubes, cylinders, spheres and quads. Sizes are metres in the camera's frame: +X right,
// +Y up, +Z along the view; the root sits low and to the right of the eye.
#include "platform/kit/weapon_view_model.h"

#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/graphics/mesh_renderer.h"

namespace df {

namespace {

constexpr glm::vec3 kViewModelOffset{0.2f, -0.2f, 0.42f};
constexpr glm::vec4 kGunMetal{0.18f, 0.18f, 0.2f, 1.0f};
constexpr glm::vec4 kWood{0.45f, 0.28f, 0.14f, 1.0f};
constexpr glm::vec4 kSkinTone{0.87f, 0.67f, 0.52f, 1.0f};
constexpr glm::vec4 kGlove{0.16f, 0.18f, 0.12f, 1.0f};
constexpr glm::vec4 kBlade{0.78f, 0.8f, 0.83f, 1.0f};
constexpr glm::vec4 kOlive{0.26f, 0.31f, 0.17f, 1.0f};
constexpr glm::vec4 kFlash{1.0f, 0.78f, 0.32f, 1.0f};

Material plain(glm::vec4 colour) {
    Material m;
    m.color = colour;
    return m;
}

// The skin on the parts that carry it; plain metal when there is none.
Material skinned(const std::string& skin, glm::vec4 fallback) {
    Material m;
    if (skin.empty()) {
        m.color = fallback;
    } else {
        m.color = glm::vec4(0.85f, 0.85f, 0.85f, 1.0f);
        m.texture = skin;
        m.textureScale = 8.0f; // small parts: fine tiles
    }
    return m;
}

GameObject& part(GameObject& parent, const char* name, PrimitiveMesh mesh, glm::vec3 position, glm::vec3 size,
                 const Material& material, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject& o = parent.world().createObject(name, &parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalRotation(fromEuler(euler));
    o.transform().setLocalScale(size);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    r.castShadows = false;
    return o;
}

// A cylinder lying along the view: `length` metres long, `diameter` across.
GameObject& tube(GameObject& parent, const char* name, glm::vec3 centre, float diameter, float length,
                 const Material& material) {
    return part(parent, name, PrimitiveMesh::Cylinder, centre, {diameter, length * 0.5f, diameter}, material,
                {90.0f, 0.0f, 0.0f});
}

void hand(GameObject& root, const char* name, glm::vec3 at) {
    part(root, name, PrimitiveMesh::Cube, at, {0.07f, 0.07f, 0.1f}, plain(kGlove));
    part(root, name, PrimitiveMesh::Cube, at + glm::vec3(0.0f, -0.02f, -0.12f), {0.06f, 0.06f, 0.16f},
         plain(kSkinTone));
}

void muzzleFlash(GameObject& root, glm::vec3 at, float size) {
    Material m = plain(kFlash);
    m.emissive = true;
    GameObject& flash = part(root, kMuzzleFlashName, PrimitiveMesh::Quad, at, glm::vec3(size), m);
    flash.setActive(false);
}

struct LongGun {
    float receiverLength;
    float barrelLength;
    float barrelDiameter;
    float magazineDepth; // 0: none
    bool stock;
    bool scope;
    glm::vec4 stockColour;
};

void longGun(GameObject& root, const std::string& skin, const LongGun& g) {
    const Material body = skinned(skin, kGunMetal);
    part(root, "Receiver", PrimitiveMesh::Cube, {0.0f, 0.0f, 0.0f}, {0.055f, 0.075f, g.receiverLength}, body);
    const float barrelCentre = g.receiverLength * 0.5f + g.barrelLength * 0.5f;
    tube(root, "Barrel", {0.0f, 0.01f, barrelCentre}, g.barrelDiameter, g.barrelLength, plain(kGunMetal));
    if (g.magazineDepth > 0.0f) {
        part(root, "Magazine", PrimitiveMesh::Cube, {0.0f, -0.04f - g.magazineDepth * 0.5f, g.receiverLength * 0.2f},
             {0.035f, g.magazineDepth, 0.05f}, plain(kGunMetal), {-10.0f, 0.0f, 0.0f});
    }
    part(root, "Grip", PrimitiveMesh::Cube, {0.0f, -0.075f, -g.receiverLength * 0.3f}, {0.035f, 0.09f, 0.045f},
         plain(kGunMetal), {-15.0f, 0.0f, 0.0f});
    if (g.stock) {
        part(root, "Stock", PrimitiveMesh::Cube, {0.0f, -0.015f, -g.receiverLength * 0.5f - 0.12f},
             {0.045f, 0.085f, 0.24f}, skin.empty() ? plain(g.stockColour) : body);
    }
    if (g.scope) {
        tube(root, "Scope", {0.0f, 0.075f, 0.02f}, 0.045f, 0.3f, plain(kGunMetal));
        part(root, "ScopeMount", PrimitiveMesh::Cube, {0.0f, 0.045f, 0.02f}, {0.02f, 0.03f, 0.1f}, plain(kGunMetal));
    }
    hand(root, "HandRight", {0.0f, -0.09f, -g.receiverLength * 0.3f});
    hand(root, "HandLeft", {-0.02f, -0.05f, g.receiverLength * 0.5f + 0.05f});
    muzzleFlash(root, {0.0f, 0.01f, g.receiverLength * 0.5f + g.barrelLength + 0.04f}, 0.16f);
}

} // namespace

GameObject& buildWeaponViewModel(GameObject& weaponObject, WeaponKind kind, const std::string& skin) {
    GameObject& root = weaponObject.world().createObject(kViewModelName, &weaponObject);
    root.transform().setLocalPosition(kViewModelOffset);
    switch (kind) {
    case WeaponKind::Unarmed:
        hand(root, "FistRight", {0.0f, -0.05f, 0.05f});
        hand(root, "FistLeft", {-0.38f, -0.05f, 0.05f});
        break;
    case WeaponKind::Melee:
        part(root, "Handle", PrimitiveMesh::Cube, {0.0f, -0.02f, 0.0f}, {0.03f, 0.035f, 0.11f}, plain(kGunMetal));
        part(root, "Guard", PrimitiveMesh::Cube, {0.0f, -0.02f, 0.06f}, {0.06f, 0.015f, 0.012f}, plain(kGunMetal));
        part(root, "Blade", PrimitiveMesh::Cube, {0.0f, -0.015f, 0.155f}, {0.006f, 0.03f, 0.18f},
             skinned(skin, kBlade));
        hand(root, "HandRight", {0.0f, -0.03f, -0.01f});
        break;
    case WeaponKind::Pistol: {
        const Material body = skinned(skin, kGunMetal);
        part(root, "Slide", PrimitiveMesh::Cube, {0.0f, 0.0f, 0.04f}, {0.035f, 0.04f, 0.19f}, body);
        part(root, "Grip", PrimitiveMesh::Cube, {0.0f, -0.06f, -0.02f}, {0.032f, 0.1f, 0.05f}, plain(kGunMetal),
             {-12.0f, 0.0f, 0.0f});
        hand(root, "HandRight", {0.0f, -0.07f, -0.03f});
        muzzleFlash(root, {0.0f, 0.005f, 0.17f}, 0.1f);
        break;
    }
    case WeaponKind::Shotgun:
        longGun(root, skin, {0.22f, 0.45f, 0.035f, 0.0f, true, false, kWood});
        part(root, "Pump", PrimitiveMesh::Cube, {0.0f, -0.025f, 0.28f}, {0.045f, 0.04f, 0.14f}, plain(kWood));
        break;
    case WeaponKind::Smg: longGun(root, skin, {0.2f, 0.12f, 0.025f, 0.14f, false, false, kGunMetal}); break;
    case WeaponKind::Rifle: longGun(root, skin, {0.28f, 0.3f, 0.025f, 0.12f, true, false, kWood}); break;
    case WeaponKind::Sniper: longGun(root, skin, {0.3f, 0.45f, 0.025f, 0.06f, true, true, kWood}); break;
    case WeaponKind::MachineGun: longGun(root, skin, {0.34f, 0.4f, 0.04f, 0.1f, true, false, kGunMetal}); break;
    case WeaponKind::Grenade:
        part(root, "Grenade", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.04f}, glm::vec3(0.085f), skinned(skin, kOlive));
        part(root, "Lever", PrimitiveMesh::Cube, {0.0f, 0.05f, 0.04f}, {0.015f, 0.02f, 0.06f}, plain(kGunMetal));
        hand(root, "HandRight", {0.0f, -0.04f, 0.0f});
        break;
    case WeaponKind::Crossbow: {
        const Material stock = skinned(skin, kWood);
        part(root, "Stock", PrimitiveMesh::Cube, {0.0f, -0.02f, 0.02f}, {0.04f, 0.045f, 0.42f}, stock);
        part(root, "Butt", PrimitiveMesh::Cube, {0.0f, -0.05f, -0.17f}, {0.045f, 0.08f, 0.1f}, stock,
             {-10.0f, 0.0f, 0.0f});
        part(root, "Rail", PrimitiveMesh::Cube, {0.0f, 0.008f, 0.08f}, {0.02f, 0.012f, 0.36f}, plain(kGunMetal));
        // The bow: two limbs out from the front of the stock, their tips swept back, and the string from the
        // tips back to the latch.
        part(root, "LimbRight", PrimitiveMesh::Cube, {0.095f, 0.0f, 0.185f}, {0.2f, 0.016f, 0.022f},
             plain(kGunMetal), {0.0f, 18.0f, 0.0f});
        part(root, "LimbLeft", PrimitiveMesh::Cube, {-0.095f, 0.0f, 0.185f}, {0.2f, 0.016f, 0.022f},
             plain(kGunMetal), {0.0f, -18.0f, 0.0f});
        part(root, "StringRight", PrimitiveMesh::Cube, {0.095f, 0.006f, 0.085f}, {0.003f, 0.003f, 0.255f},
             plain(kBlade), {0.0f, 48.0f, 0.0f});
        part(root, "StringLeft", PrimitiveMesh::Cube, {-0.095f, 0.006f, 0.085f}, {0.003f, 0.003f, 0.255f},
             plain(kBlade), {0.0f, -48.0f, 0.0f});
        part(root, "Bolt", PrimitiveMesh::Cube, {0.0f, 0.02f, 0.15f}, {0.01f, 0.01f, 0.34f}, plain(kWood));
        part(root, "BoltHead", PrimitiveMesh::Cube, {0.0f, 0.02f, 0.33f}, {0.02f, 0.015f, 0.04f}, plain(kBlade));
        hand(root, "HandRight", {0.0f, -0.07f, -0.08f});
        hand(root, "HandLeft", {-0.02f, -0.05f, 0.14f});
        break;
    }
    }
    return root;
}

} // namespace df
