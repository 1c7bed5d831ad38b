// View models out of cubes, cylinders, spheres and quads, one builder per weapon. Sizes are metres in the
// camera's frame: +X right, +Y up, +Z along the view; each gun's bore runs along +Z through the view model's
// origin, which sits low and to the right of the eye. A positive pitch (Euler x) tips a part's bottom back.
#include "platform/kit/weapon_view_model.h"

#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/model_library.h"
#include "platform/graphics/model_renderer.h"
#include "platform/kit/weapon.h"

#include <array>

namespace df {

namespace {

constexpr glm::vec4 kGunMetal{0.13f, 0.13f, 0.14f, 1.0f};
constexpr glm::vec4 kPolymer{0.07f, 0.07f, 0.08f, 1.0f};
constexpr glm::vec4 kWood{0.42f, 0.24f, 0.11f, 1.0f};
constexpr glm::vec4 kBakelite{0.45f, 0.2f, 0.08f, 1.0f};
constexpr glm::vec4 kGlove{0.09f, 0.09f, 0.08f, 1.0f};
constexpr glm::vec4 kGlovePad{0.2f, 0.19f, 0.16f, 1.0f};
constexpr glm::vec4 kSleeveFallback{0.3f, 0.34f, 0.22f, 1.0f};
constexpr glm::vec4 kBlade{0.78f, 0.8f, 0.83f, 1.0f};
constexpr glm::vec4 kOlive{0.26f, 0.31f, 0.17f, 1.0f};
constexpr glm::vec4 kBrass{0.8f, 0.62f, 0.24f, 1.0f};
constexpr glm::vec4 kShellRed{0.66f, 0.1f, 0.08f, 1.0f};
constexpr glm::vec4 kLens{0.08f, 0.12f, 0.2f, 1.0f};
constexpr glm::vec4 kString{0.85f, 0.83f, 0.75f, 1.0f};
// The flash: a white-hot core and yellow-orange petals, a little see-through so they blend at their edges.
constexpr glm::vec4 kFlashCore{1.0f, 0.95f, 0.75f, 0.95f};
// The petals have a lower alpha than the core, 0.8 against 0.95, so where they cross they show
// through more than the centre does.
constexpr glm::vec4 kFlashPetal{1.0f, 0.68f, 0.22f, 0.8f};
const char* const kSleeveTexture = "camo_woodland";

// Sets the colour alone; everything else keeps the defaults of Material, which means no texture.
Material plain(glm::vec4 colour) {
    Material m;
    m.color = colour;
    return m;
}

// The weapon's skin on the parts that carry it; `fallback` when it has none.
Material skinned(const std::string& skin, glm::vec4 fallback) {
    Material m;
    if (skin.empty()) {
        m.color = fallback;
    } else {
        // Darkened: the skins are made for larger surfaces, and a gun reads as one only when it is dark.
        m.color = glm::vec4(glm::vec3(0.55f), 1.0f);
        // The colour set just above is kept alongside the texture, so a skinned part ignores the
        // fallback colour entirely.
        m.texture = skin;
        m.textureScale = 8.0f; // small parts: fine tiles
    }
    return m;
}

// Builds on plain() so the flash keeps its colour, and marks it emissive so that its brightness
// does not depend on the light around the player.
Material emissive(glm::vec4 colour) {
    Material m = plain(colour);
    m.emissive = true;
    return m;
}

// A bare node with no mesh and no scale of its own, which is what makes it fit to be a parent:
// children placed under it keep their sizes in metres. Parts that move together hang under one
// group, so moving that node moves them all.
GameObject& group(GameObject& parent, const char* name, glm::vec3 position, glm::vec3 euler = glm::vec3(0.0f)) {
    GameObject& o = parent.world().createObject(name, &parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalRotation(fromEuler(euler));
    return o;
}

// Every visible piece ends up here. The size becomes the local scale, so anything hung under a
// part would be stretched by it; put a group above both instead. For a cylinder the middle number
// is half the height, which tube() and limb() allow for and direct callers must too.
GameObject& part(GameObject& parent, const char* name, PrimitiveMesh mesh, glm::vec3 position, glm::vec3 size,
                 const Material& material, glm::quat rotation) {
    GameObject& o = parent.world().createObject(name, &parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalRotation(rotation);
    o.transform().setLocalScale(size);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    // The model hangs in front of the eye, not where a body would hold it, so a shadow from it
    // would fall in the wrong place.
    r.castShadows = false;
    return o;
}

// The angles are in degrees and turn the box about its own centre, so tilting a part does not move
// its middle.
GameObject& box(GameObject& parent, const char* name, glm::vec3 centre, glm::vec3 size, const Material& material,
                glm::vec3 euler = glm::vec3(0.0f)) {
    return part(parent, name, PrimitiveMesh::Cube, centre, size, material, fromEuler(euler));
}

// A cylinder lying along the view: `length` metres long, `diameter` across.
GameObject& tube(GameObject& parent, const char* name, glm::vec3 centre, float diameter, float length,
                 const Material& material) {
    // The cylinder mesh stands along Y and is two units tall, hence half the length as its scale
    // and a pitch of 90 degrees to lay it along Z. The shotgun barrel, 0.46 m long, gets a Y scale
    // of 0.23.
    return part(parent, name, PrimitiveMesh::Cylinder, centre, {diameter, length * 0.5f, diameter}, material,
                fromEuler({90.0f, 0.0f, 0.0f}));
}

// A cylinder from one point to another.
GameObject& limb(GameObject& parent, const char* name, glm::vec3 from, glm::vec3 to, float diameter,
                 const Material& material) {
    // The two ends must differ, since a zero vector gives the rotation no direction to turn
    // towards. The middle of the two points is the centre and half the distance is the Y scale: a
    // cuff from 0.035 to 0.085 m along the arm is centred at 0.06 with a scale of 0.025.
    const glm::vec3 along = to - from;
    return part(parent, name, PrimitiveMesh::Cylinder, (from + to) * 0.5f,
                {diameter, glm::length(along) * 0.5f, diameter}, material, fromToRotation(kUp, along));
}

GameObject& ball(GameObject& parent, const char* name, glm::vec3 centre, float diameter, const Material& material) {
    return part(parent, name, PrimitiveMesh::Sphere, centre, glm::vec3(diameter), material, kIdentityRotation);
}

// A gloved hand closed round a grip at `grip`, its forearm in a sleeve running back to `elbow` (off the
// screen's edge); both in the parent's frame. The hand is a part of its own, so a reload can move it.
GameObject& hand(GameObject& parent, const char* name, glm::vec3 grip, glm::vec3 elbow) {
    // The group sits at the grip without any rotation, so below this line positions are measured
    // from the grip, in the parent's axes. That is why the elbow appears later as elbow minus
    // grip.
    GameObject& h = group(parent, name, grip);
    // The elbow must not coincide with the grip, or there is no direction to normalise.
    const glm::vec3 arm = glm::normalize(elbow - grip);
    // The fist lies along the forearm, its knuckles towards the gun.
    const glm::quat along = fromToRotation(kForward, -arm);
    part(h, "Glove", PrimitiveMesh::Cube, glm::vec3(0.0f), {0.052f, 0.066f, 0.09f}, plain(kGlove), along);
    // A part's rotation turns only its shape, so the offset of the knuckles has to be rotated by
    // hand as well to keep them on the front top edge of the fist.
    part(h, "Knuckles", PrimitiveMesh::Cube, rotate(along, {0.0f, 0.018f, 0.035f}), {0.056f, 0.03f, 0.03f},
         plain(kGlovePad), along);
    // The pieces overlap along the arm so no gap opens between them: the glove reaches 0.045 m
    // from its centre, the cuff starts at 0.035 and ends at 0.085, and the sleeve starts at 0.08.
    limb(h, "Cuff", arm * 0.035f, arm * 0.085f, 0.062f, plain(kGlove));
    Material sleeve = plain(kSleeveFallback);
    sleeve.color = glm::vec4(0.9f, 0.9f, 0.9f, 1.0f);
    sleeve.texture = kSleeveTexture;
    sleeve.textureScale = 9.0f;
    // Wider than the cuff, 0.078 m against 0.062, so the cuff looks tucked into the sleeve.
    limb(h, "Sleeve", arm * 0.08f, elbow - grip, 0.078f, sleeve);
    return h;
}

// The flash under a muzzle, `size` metres across.
void muzzleFlash(GameObject& m, float size) {
    // The parts below are sized for a flash one metre across and the group's scale brings them
    // down. With a size of 0.1 a petal 0.85 long comes out at 8.5 cm.
    GameObject& flash = group(m, kMuzzleFlashName, glm::vec3(0.0f));
    flash.transform().setLocalScale(glm::vec3(size));
    // Facing the eye: a core and three crossed petals make a six-pointed star; two long quads along the
    // bore show the flame's length from the side.
    part(flash, "Core", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.05f}, glm::vec3(0.22f), emissive(kFlashCore),
         kIdentityRotation);
    // Each petal is a bar through the centre with two ends, so turns of 0, 60 and 120 degrees are
    // enough for six evenly spaced points.
    for (int i = 0; i < 3; ++i) {
        const char* names[3] = {"Petal0", "Petal1", "Petal2"};
        part(flash, names[i], PrimitiveMesh::Quad, {0.0f, 0.0f, 0.06f}, {0.85f, 0.1f, 1.0f}, emissive(kFlashPetal),
             angleAxis(60.0f * static_cast<float>(i), kForward));
    }
    // Pitched by 90 degrees, the quad's height of 0.7 lies along the bore. Centred at 0.35, it
    // starts at the muzzle and reaches 0.7 ahead of it, before scaling.
    part(flash, "Plume", PrimitiveMesh::Quad, {0.0f, 0.0f, 0.35f}, {0.35f, 0.7f, 1.0f}, emissive(kFlashPetal),
         fromEuler({90.0f, 0.0f, 0.0f}));
    part(flash, "PlumeSide", PrimitiveMesh::Quad, {0.0f, 0.0f, 0.35f}, {0.35f, 0.7f, 1.0f}, emissive(kFlashPetal),
         fromEuler({90.0f, 0.0f, 90.0f}));
    // Built hidden, so a newly drawn gun shows no flash until something turns this node on for a
    // shot.
    flash.setActive(false);
}

// The muzzle, with a flash `size` metres across under it; 0: none (a bow).
GameObject& muzzle(GameObject& parent, glm::vec3 at, float size) {
    // The node is made even when there is no flash, so a search for the muzzle by name still finds
    // the place a shot leaves from.
    GameObject& m = group(parent, kMuzzlePart, at);
    if (size > 0.0f) muzzleFlash(m, size);
    return m;
}

// Makes two things at one spot: an unscaled node that marks where cases leave, and a dark box to
// be seen. The parent decides whether they move; the M1911 passes its slide, the other guns their
// fixed root.
void ejectionPort(GameObject& parent, glm::vec3 at, float length) {
    group(parent, kEjectionPart, at);
    box(parent, "Port", at, {0.003f, 0.012f, length}, plain(kPolymer));
}

// The point given is the middle of the guard's lower bar; the trigger hangs 12 mm above it and 6
// mm further forward.
void triggerGuard(GameObject& root, glm::vec3 at) {
    box(root, "TriggerGuard", at, {0.006f, 0.005f, 0.05f}, plain(kGunMetal));
    box(root, "Trigger", at + glm::vec3(0.0f, 0.012f, 0.006f), {0.004f, 0.016f, 0.004f}, plain(kGunMetal),
        {-15.0f, 0.0f, 0.0f});
}

// The hands: fists raised, the right one forward.
void buildHands(GameObject& root) {
    // The right fist is the origin of the view model, so the rest position in the tuning table is
    // where this fist appears.
    hand(root, kRightHandPart, {0.0f, 0.0f, 0.0f}, {0.1f, -0.32f, -0.22f});
    hand(root, kLeftHandPart, {-0.3f, -0.03f, -0.04f}, {-0.42f, -0.34f, -0.26f});
}

void buildKnife(GameObject& root, const std::string& skin) {
    // The whole knife is tilted through this group, point up and rolled to one side. The right
    // hand hangs under it and tilts along, so its elbow is given in the tilted frame; the left
    // hand is under the root and keeps level.
    GameObject& knife = group(root, "Knife", glm::vec3(0.0f), {-25.0f, 0.0f, -20.0f});
    box(knife, "Handle", {0.0f, 0.0f, 0.0f}, {0.026f, 0.032f, 0.11f}, plain(kPolymer));
    box(knife, "Pommel", {0.0f, 0.0f, -0.058f}, {0.03f, 0.036f, 0.012f}, plain(kGunMetal));
    box(knife, "Guard", {0.0f, 0.0f, 0.06f}, {0.03f, 0.07f, 0.01f}, plain(kGunMetal));
    // The blade runs from 0.065 to 0.215 m, starting exactly where the guard ends. Moving either
    // one opens a gap or buries the blade.
    box(knife, "Blade", {0.0f, 0.004f, 0.14f}, {0.005f, 0.032f, 0.15f}, skinned(skin, kBlade));
    box(knife, "Tip", {0.0f, -0.004f, 0.222f}, {0.005f, 0.022f, 0.03f}, skinned(skin, kBlade), {-30.0f, 0.0f, 0.0f});
    box(knife, "Spine", {0.0f, 0.021f, 0.12f}, {0.0055f, 0.006f, 0.1f}, plain(kGunMetal));
    hand(knife, kRightHandPart, {0.0f, 0.0f, -0.005f}, {0.08f, -0.28f, -0.3f});
    hand(root, kLeftHandPart, {-0.3f, -0.06f, -0.03f}, {-0.4f, -0.36f, -0.26f});
}

// Both sights, the serrations and the port belong to the slide's group, so that sliding this one
// node back carries them along while frame, grip and hammer stay put.
void buildM1911(GameObject& root, const std::string& skin) {
    const Material steel = skinned(skin, kGunMetal);
    GameObject& slide = group(root, kActionPart, glm::vec3(0.0f));
    box(slide, "Slide", {0.0f, 0.0f, 0.0f}, {0.028f, 0.03f, 0.21f}, steel);
    box(slide, "RearSight", {0.0f, 0.019f, -0.095f}, {0.024f, 0.008f, 0.01f}, plain(kPolymer));
    box(slide, "FrontSight", {0.0f, 0.019f, 0.098f}, {0.004f, 0.008f, 0.008f}, plain(kPolymer));
    // Half a millimetre wider than the slide, so its faces stand just proud; at equal width the
    // two surfaces would flicker through each other.
    box(slide, "Serrations", {0.0f, 0.0f, -0.08f}, {0.0285f, 0.024f, 0.03f}, plain(kPolymer));
    ejectionPort(slide, {0.0145f, 0.006f, 0.0f}, 0.04f);
    box(root, "Frame", {0.0f, -0.024f, 0.012f}, {0.027f, 0.02f, 0.17f}, steel);
    tube(root, "Bushing", {0.0f, 0.0f, 0.106f}, 0.015f, 0.008f, plain(kPolymer));
    box(root, "Hammer", {0.0f, 0.012f, -0.112f}, {0.01f, 0.016f, 0.014f}, plain(kGunMetal), {20.0f, 0.0f, 0.0f});
    triggerGuard(root, {0.0f, -0.045f, -0.005f});
    // The grip, its panels and the magazine share a pitch of 18 degrees. Change them together, or
    // the magazine no longer lines up with the grip it drops out of.
    box(root, "Grip", {0.0f, -0.07f, -0.075f}, {0.029f, 0.095f, 0.05f}, plain(kGunMetal), {18.0f, 0.0f, 0.0f});
    box(root, "GripPanels", {0.0f, -0.07f, -0.073f}, {0.033f, 0.07f, 0.042f}, plain(kWood), {18.0f, 0.0f, 0.0f});
    // The magazine slides up into the grip: only its base shows until a reload drops it.
    GameObject& magazine = group(root, kMagazinePart, {0.0f, -0.03f, -0.065f}, {18.0f, 0.0f, 0.0f});
    // The body is 0.09 m tall and centred 0.045 below the node, so the node marks the magazine's
    // top end and the body hangs from it.
    box(magazine, "Body", {0.0f, -0.045f, 0.0f}, {0.022f, 0.09f, 0.032f}, plain(kGunMetal));
    box(magazine, "BasePlate", {0.0f, -0.092f, 0.0f}, {0.026f, 0.008f, 0.036f}, plain(kPolymer));
    // The bushing ends at 0.11 m, and the muzzle is set 2 mm in front of it so the flash starts
    // clear of the metal.
    muzzle(root, {0.0f, 0.0f, 0.112f}, 0.1f);
    hand(root, kRightHandPart, {0.0f, -0.072f, -0.078f}, {0.07f, -0.3f, -0.36f});
    hand(root, kLeftHandPart, {-0.03f, -0.085f, -0.06f}, {-0.22f, -0.3f, -0.26f});
}

// The left hand hangs under the pump, and the loose shell under the left hand. Whatever moves the
// pump therefore takes all three along, and moving the hand alone takes the shell with it.
void buildShotgun(GameObject& root, const std::string& skin) {
    const Material furniture = skinned(skin, kWood);
    box(root, "Receiver", {0.0f, -0.005f, -0.03f}, {0.044f, 0.055f, 0.2f}, plain(kGunMetal));
    // A model file gets an empty node of this name at the same place, in buildFromModelFile; keep
    // the two positions in step.
    box(root, "LoadingPort", {0.0f, -0.033f, 0.0f}, {0.026f, 0.004f, 0.07f}, plain(kPolymer));
    tube(root, "Barrel", {0.0f, 0.012f, 0.3f}, 0.022f, 0.46f, plain(kGunMetal));
    ball(root, "Bead", {0.0f, 0.025f, 0.52f}, 0.007f, plain(kBrass));
    // Here the magazine node is the tube itself, already rotated and scaled, not a group as on the
    // guns with a box magazine. Do not hang further parts under it.
    tube(root, kMagazinePart, {0.0f, -0.016f, 0.24f}, 0.02f, 0.34f, plain(kGunMetal));
    GameObject& pump = group(root, kActionPart, {0.0f, -0.018f, 0.2f});
    box(pump, "Forend", {0.0f, 0.0f, 0.0f}, {0.046f, 0.04f, 0.13f}, furniture);
    for (int i = 0; i < 4; ++i) {
        const char* names[4] = {"Rib0", "Rib1", "Rib2", "Rib3"};
        // The four ribs sit at -0.045, -0.015, 0.015 and 0.045 m, evenly about the middle of a
        // forend that reaches 0.065 m either way.
        box(pump, names[i], {0.0f, -0.02f, -0.045f + 0.03f * static_cast<float>(i)}, {0.047f, 0.004f, 0.008f},
            plain(kPolymer));
    }
    box(root, "Wrist", {0.0f, -0.035f, -0.15f}, {0.036f, 0.05f, 0.09f}, furniture, {18.0f, 0.0f, 0.0f});
    box(root, "Stock", {0.0f, -0.05f, -0.3f}, {0.04f, 0.08f, 0.24f}, furniture, {8.0f, 0.0f, 0.0f});
    triggerGuard(root, {0.0f, -0.04f, -0.085f});
    ejectionPort(root, {0.0225f, 0.006f, -0.01f}, 0.05f);
    // The barrel lies 12 mm above the origin on this gun, so the muzzle has the same height; it
    // stands 5 mm beyond the barrel's end at 0.53 m.
    muzzle(root, {0.0f, 0.012f, 0.535f}, 0.18f);
    hand(root, kRightHandPart, {0.0f, -0.06f, -0.12f}, {0.1f, -0.3f, -0.35f});
    // Grip and elbow are in the pump's frame. The pump sits at (0, -0.018, 0.2), so this elbow is
    // at (-0.17, -0.278, 0) in the root's frame.
    GameObject& left = hand(pump, kLeftHandPart, {0.0f, -0.032f, 0.0f}, {-0.17f, -0.26f, -0.2f});
    // The shell the left hand pushes in while it loads; shown only then.
    GameObject& shell = group(left, kShellPart, {0.0f, 0.022f, 0.02f});
    // Hull and head overlap by a millimetre, at -0.023 and -0.022 m, so the shell shows no seam.
    tube(shell, "Hull", {0.0f, 0.0f, 0.006f}, 0.019f, 0.058f, plain(kShellRed));
    tube(shell, "Head", {0.0f, 0.0f, -0.028f}, 0.02f, 0.012f, plain(kBrass));
    shell.setActive(false);
}

void buildMp5(GameObject& root, const std::string& skin) {
    const Material body = skinned(skin, kGunMetal);
    tube(root, "Receiver", {0.0f, 0.0f, 0.0f}, 0.044f, 0.26f, body);
    box(root, "Top", {0.0f, 0.02f, 0.0f}, {0.028f, 0.014f, 0.24f}, body);
    tube(root, "RearDrum", {0.0f, 0.04f, -0.1f}, 0.026f, 0.02f, plain(kPolymer));
    box(root, "FrontHood", {0.0f, 0.038f, 0.14f}, {0.024f, 0.03f, 0.02f}, plain(kPolymer));
    box(root, "Handguard", {0.0f, -0.018f, 0.2f}, {0.05f, 0.05f, 0.12f}, plain(kPolymer));
    tube(root, "Barrel", {0.0f, 0.0f, 0.29f}, 0.02f, 0.06f, plain(kGunMetal));
    tube(root, "CockingTube", {-0.012f, 0.026f, 0.2f}, 0.014f, 0.12f, plain(kGunMetal));
    // The cocking handle has its own group beside the fixed tube it rides on, so only the handle
    // travels.
    GameObject& handle = group(root, kActionPart, {-0.026f, 0.026f, 0.18f});
    box(handle, "CockingHandle", glm::vec3(0.0f), {0.018f, 0.008f, 0.012f}, plain(kPolymer));
    GameObject& magazine = group(root, kMagazinePart, {0.0f, -0.02f, 0.08f});
    // Two straight boxes stand in for a curved magazine. Negative pitch tips the bottom forward,
    // and the lower box is tipped more, 30 degrees against 10, so the curve sweeps towards the
    // muzzle.
    box(magazine, "Upper", {0.0f, -0.045f, 0.0f}, {0.022f, 0.09f, 0.034f}, plain(kGunMetal), {-10.0f, 0.0f, 0.0f});
    box(magazine, "Lower", {0.0f, -0.118f, 0.022f}, {0.022f, 0.07f, 0.032f}, plain(kGunMetal), {-30.0f, 0.0f, 0.0f});
    box(root, "TriggerGroup", {0.0f, -0.034f, -0.03f}, {0.034f, 0.03f, 0.11f}, plain(kPolymer));
    box(root, "Grip", {0.0f, -0.07f, -0.06f}, {0.03f, 0.08f, 0.04f}, plain(kPolymer), {18.0f, 0.0f, 0.0f});
    triggerGuard(root, {0.0f, -0.052f, -0.02f});
    tube(root, "StockRodRight", {0.014f, 0.0f, -0.2f}, 0.008f, 0.16f, plain(kGunMetal));
    tube(root, "StockRodLeft", {-0.014f, 0.0f, -0.2f}, 0.008f, 0.16f, plain(kGunMetal));
    box(root, "ButtPlate", {0.0f, -0.02f, -0.285f}, {0.04f, 0.08f, 0.015f}, plain(kPolymer));
    ejectionPort(root, {0.023f, 0.004f, 0.05f}, 0.04f);
    // 5 mm in front of the barrel, which ends at 0.32 m.
    muzzle(root, {0.0f, 0.0f, 0.325f}, 0.12f);
    hand(root, kRightHandPart, {0.0f, -0.075f, -0.065f}, {0.1f, -0.3f, -0.35f});
    hand(root, kLeftHandPart, {0.0f, -0.05f, 0.2f}, {-0.17f, -0.28f, -0.08f});
}

void buildAk47(GameObject& root, const std::string& skin) {
    const Material body = skinned(skin, kGunMetal);
    box(root, "Receiver", {0.0f, -0.005f, -0.02f}, {0.04f, 0.05f, 0.24f}, body);
    box(root, "DustCover", {0.0f, 0.024f, -0.035f}, {0.036f, 0.012f, 0.2f}, body);
    box(root, "RearSight", {0.0f, 0.03f, 0.095f}, {0.02f, 0.016f, 0.03f}, plain(kGunMetal));
    box(root, "Handguard", {0.0f, -0.01f, 0.17f}, {0.045f, 0.04f, 0.13f}, plain(kWood));
    box(root, "UpperHandguard", {0.0f, 0.026f, 0.165f}, {0.034f, 0.022f, 0.12f}, plain(kWood));
    tube(root, "Barrel", {0.0f, 0.0f, 0.33f}, 0.016f, 0.2f, plain(kGunMetal));
    tube(root, "SightBlock", {0.0f, 0.008f, 0.37f}, 0.028f, 0.025f, plain(kGunMetal));
    box(root, "FrontSight", {0.0f, 0.03f, 0.37f}, {0.012f, 0.035f, 0.012f}, plain(kGunMetal));
    tube(root, "MuzzleBrake", {0.0f, 0.0f, 0.44f}, 0.022f, 0.03f, plain(kGunMetal));
    GameObject& magazine = group(root, kMagazinePart, {0.0f, -0.03f, 0.04f});
    // Curved in the same way as the MP5's, by tipping the lower box further than the upper. Both
    // hang in the magazine group, so the curve stays whole when the magazine moves.
    box(magazine, "Upper", {0.0f, -0.04f, 0.0f}, {0.026f, 0.08f, 0.07f}, plain(kBakelite), {-8.0f, 0.0f, 0.0f});
    box(magazine, "Lower", {0.0f, -0.108f, 0.028f}, {0.026f, 0.075f, 0.064f}, plain(kBakelite), {-30.0f, 0.0f, 0.0f});
    box(root, "Grip", {0.0f, -0.06f, -0.1f}, {0.028f, 0.07f, 0.035f}, plain(kWood), {20.0f, 0.0f, 0.0f});
    box(root, "Stock", {0.0f, -0.04f, -0.28f}, {0.04f, 0.07f, 0.25f}, plain(kWood), {6.0f, 0.0f, 0.0f});
    box(root, "Selector", {0.021f, 0.005f, -0.06f}, {0.003f, 0.01f, 0.1f}, plain(kGunMetal));
    triggerGuard(root, {0.0f, -0.035f, -0.06f});
    // The receiver's side is at 0.02 m and the handle spans 0.019 to 0.037, so its inner end is
    // just buried and the rest sticks out to the right.
    GameObject& handle = group(root, kActionPart, {0.028f, 0.006f, 0.03f});
    box(handle, "ChargingHandle", glm::vec3(0.0f), {0.018f, 0.012f, 0.014f}, plain(kGunMetal));
    ejectionPort(root, {0.0205f, 0.012f, 0.0f}, 0.05f);
    // Exactly at the front face of the brake: 0.44 plus half of its 0.03 m.
    muzzle(root, {0.0f, 0.0f, 0.455f}, 0.16f);
    hand(root, kRightHandPart, {0.0f, -0.065f, -0.105f}, {0.1f, -0.3f, -0.38f});
    hand(root, kLeftHandPart, {0.0f, -0.04f, 0.18f}, {-0.17f, -0.27f, -0.1f});
}

void buildM4(GameObject& root, const std::string& skin) {
    const Material body = skinned(skin, kGunMetal);
    box(root, "UpperReceiver", {0.0f, 0.0f, 0.0f}, {0.036f, 0.04f, 0.2f}, body);
    // Its top at -0.019 reaches a millimetre into the upper receiver, whose underside is at -0.02,
    // so no light shows between them.
    box(root, "LowerReceiver", {0.0f, -0.034f, -0.01f}, {0.032f, 0.03f, 0.16f}, body);
    box(root, "Rail", {0.0f, 0.026f, 0.0f}, {0.022f, 0.012f, 0.2f}, plain(kPolymer));
    // The sight's top is at 0.045 + 0.013 = 0.058 m, which is the height the aim position lowers
    // the gun by. Raising or lowering the sight means changing that row of the table too.
    box(root, "RearSight", {0.0f, 0.045f, -0.08f}, {0.02f, 0.026f, 0.025f}, plain(kPolymer));
    tube(root, "Handguard", {0.0f, 0.0f, 0.19f}, 0.05f, 0.18f, plain(kPolymer));
    tube(root, "SightBase", {0.0f, 0.0f, 0.3f}, 0.03f, 0.03f, plain(kGunMetal));
    box(root, "FrontSight", {0.0f, 0.032f, 0.3f}, {0.01f, 0.05f, 0.015f}, plain(kGunMetal), {-12.0f, 0.0f, 0.0f});
    tube(root, "Barrel", {0.0f, 0.0f, 0.36f}, 0.016f, 0.14f, plain(kGunMetal));
    tube(root, "FlashHider", {0.0f, 0.0f, 0.445f}, 0.024f, 0.045f, plain(kPolymer));
    GameObject& magazine = group(root, kMagazinePart, {0.0f, -0.045f, 0.03f});
    box(magazine, "Body", {0.0f, -0.065f, 0.008f}, {0.024f, 0.13f, 0.06f}, plain(kGunMetal), {-10.0f, 0.0f, 0.0f});
    // The plate's place follows from the body's tilt. Half the body is 0.065 m; at 10 degrees its
    // lower end is about 0.064 further down and 0.011 further forward, which gives roughly
    // (-0.129, 0.019). A new pitch needs a new place for the plate.
    box(magazine, "BasePlate", {0.0f, -0.13f, 0.02f}, {0.028f, 0.01f, 0.066f}, plain(kPolymer), {-10.0f, 0.0f, 0.0f});
    box(root, "Grip", {0.0f, -0.075f, -0.07f}, {0.028f, 0.07f, 0.036f}, plain(kPolymer), {20.0f, 0.0f, 0.0f});
    tube(root, "BufferTube", {0.0f, -0.004f, -0.17f}, 0.028f, 0.14f, plain(kPolymer));
    box(root, "Stock", {0.0f, -0.022f, -0.25f}, {0.04f, 0.085f, 0.1f}, body);
    triggerGuard(root, {0.0f, -0.055f, -0.035f});
    // Just behind the receiver, whose rear face is at -0.1, so the handle has free room to be
    // pulled back.
    GameObject& handle = group(root, kActionPart, {0.0f, 0.016f, -0.105f});
    box(handle, "ChargingHandle", glm::vec3(0.0f), {0.034f, 0.01f, 0.02f}, plain(kPolymer));
    ejectionPort(root, {0.0185f, 0.005f, -0.015f}, 0.045f);
    muzzle(root, {0.0f, 0.0f, 0.47f}, 0.15f);
    hand(root, kRightHandPart, {0.0f, -0.075f, -0.075f}, {0.1f, -0.3f, -0.36f});
    hand(root, kLeftHandPart, {0.0f, -0.04f, 0.19f}, {-0.17f, -0.27f, -0.1f});
}

void buildSniper(GameObject& root, const std::string& skin) {
    const Material stock = skinned(skin, kOlive);
    tube(root, "Receiver", {0.0f, 0.0f, -0.03f}, 0.034f, 0.2f, plain(kGunMetal));
    box(root, "Forend", {0.0f, -0.03f, 0.16f}, {0.045f, 0.045f, 0.24f}, stock);
    box(root, "Body", {0.0f, -0.034f, -0.02f}, {0.048f, 0.05f, 0.2f}, stock);
    box(root, "Butt", {0.0f, -0.042f, -0.29f}, {0.045f, 0.09f, 0.26f}, stock, {4.0f, 0.0f, 0.0f});
    box(root, "CheekRest", {0.0f, 0.004f, -0.26f}, {0.04f, 0.03f, 0.16f}, stock);
    box(root, "Grip", {0.0f, -0.075f, -0.13f}, {0.032f, 0.07f, 0.04f}, stock, {20.0f, 0.0f, 0.0f});
    tube(root, "Barrel", {0.0f, 0.0f, 0.35f}, 0.02f, 0.5f, plain(kGunMetal));
    tube(root, "MuzzleBrake", {0.0f, 0.0f, 0.615f}, 0.028f, 0.045f, plain(kGunMetal));
    // The scope, its tube on the view's centre line when aiming.
    tube(root, "Scope", {0.0f, 0.055f, -0.02f}, 0.034f, 0.28f, plain(kPolymer));
    // Tube, objective and eyepiece share the height 0.055, and the aim position lowers the gun by
    // the same 0.055. Move the scope and that value has to follow.
    tube(root, "Objective", {0.0f, 0.055f, 0.15f}, 0.05f, 0.08f, plain(kPolymer));
    tube(root, "Eyepiece", {0.0f, 0.055f, -0.16f}, 0.044f, 0.05f, plain(kPolymer));
    // The eyepiece ends at -0.185 m; the lens lies half a millimetre behind it, towards the eye,
    // because level with that face it would flicker or be hidden.
    part(root, "Lens", PrimitiveMesh::Quad, {0.0f, 0.055f, -0.1855f}, glm::vec3(0.038f), plain(kLens),
         kIdentityRotation);
    // Calls part() directly, so the 0.01 is half the height: the turret is 2 cm tall and runs from
    // 0.068 to 0.088, its foot sunk in the scope tube whose top is at 0.072.
    part(root, "Turret", PrimitiveMesh::Cylinder, {0.0f, 0.078f, -0.02f}, {0.022f, 0.01f, 0.022f}, plain(kGunMetal),
         kIdentityRotation);
    // The same kind of cylinder rolled by 90 degrees so that it points out to the side.
    part(root, "TurretSide", PrimitiveMesh::Cylinder, {0.022f, 0.055f, -0.02f}, {0.02f, 0.008f, 0.02f},
         plain(kGunMetal), fromEuler({0.0f, 0.0f, 90.0f}));
    box(root, "RingFront", {0.0f, 0.03f, 0.06f}, {0.02f, 0.03f, 0.02f}, plain(kGunMetal));
    box(root, "RingRear", {0.0f, 0.03f, -0.09f}, {0.02f, 0.03f, 0.02f}, plain(kGunMetal));
    GameObject& bolt = group(root, kActionPart, {0.018f, 0.0f, -0.09f});
    box(bolt, "BoltHandle", {0.022f, -0.006f, 0.0f}, {0.045f, 0.008f, 0.008f}, plain(kGunMetal), {0.0f, 0.0f, -25.0f});
    // Placed by hand at the outer end of the handle. Half of 0.045 m at a roll of -25 degrees puts
    // that end near (0.042, -0.016), just inside the knob.
    ball(bolt, "BoltKnob", {0.046f, -0.018f, 0.0f}, 0.018f, plain(kGunMetal));
    GameObject& magazine = group(root, kMagazinePart, {0.0f, -0.055f, 0.0f});
    // The upper 6.5 mm are hidden in the stock, whose underside is at -0.059, while the box
    // reaches from -0.0525 down to -0.0975.
    box(magazine, "Body", {0.0f, -0.02f, 0.0f}, {0.03f, 0.045f, 0.07f}, plain(kGunMetal));
    triggerGuard(root, {0.0f, -0.062f, -0.09f});
    ejectionPort(root, {0.0175f, 0.008f, -0.03f}, 0.05f);
    muzzle(root, {0.0f, 0.0f, 0.64f}, 0.2f);
    hand(root, kRightHandPart, {0.0f, -0.075f, -0.135f}, {0.1f, -0.3f, -0.42f});
    hand(root, kLeftHandPart, {0.0f, -0.06f, 0.17f}, {-0.17f, -0.28f, -0.12f});
}

// The guns without a wooden or olive stock put the skin on the receiver, as here; the remaining
// parts keep their fixed colours.
void buildMachineGun(GameObject& root, const std::string& skin) {
    const Material body = skinned(skin, kGunMetal);
    box(root, "Receiver", {0.0f, 0.0f, -0.02f}, {0.055f, 0.07f, 0.28f}, body);
    box(root, "FeedCover", {0.0f, 0.042f, -0.03f}, {0.05f, 0.016f, 0.16f}, body);
    box(root, "CarryHandle", {0.0f, 0.075f, 0.14f}, {0.012f, 0.012f, 0.12f}, plain(kPolymer));
    box(root, "HandlePost", {0.0f, 0.052f, 0.1f}, {0.012f, 0.04f, 0.012f}, plain(kPolymer));
    box(root, "HeatShield", {0.0f, 0.022f, 0.24f}, {0.032f, 0.01f, 0.18f}, plain(kPolymer));
    tube(root, "Barrel", {0.0f, 0.0f, 0.3f}, 0.026f, 0.4f, plain(kGunMetal));
    tube(root, "FlashHider", {0.0f, 0.0f, 0.52f}, 0.03f, 0.05f, plain(kPolymer));
    tube(root, "GasTube", {0.0f, -0.03f, 0.22f}, 0.022f, 0.2f, plain(kGunMetal));
    // The bipod is folded: both legs lie along the barrel, just under the gas tube, 12 mm either
    // side of the middle.
    tube(root, "BipodRight", {0.012f, -0.047f, 0.33f}, 0.01f, 0.22f, plain(kPolymer));
    tube(root, "BipodLeft", {-0.012f, -0.047f, 0.33f}, 0.01f, 0.22f, plain(kPolymer));
    // The box of belted rounds hangs under the left side, the belt running up into the feed tray.
    GameObject& magazine = group(root, kMagazinePart, {-0.01f, -0.04f, 0.0f});
    // In the root's frame the box spans -0.062 to 0.018 m, so most of it hangs to the left of the
    // gun.
    box(magazine, "AmmoBox", {-0.012f, -0.07f, 0.0f}, {0.08f, 0.1f, 0.11f}, plain(kOlive));
    box(magazine, "Belt", {-0.04f, -0.005f, 0.0f}, {0.03f, 0.03f, 0.05f}, plain(kBrass), {0.0f, 0.0f, 30.0f});
    box(root, "Grip", {0.0f, -0.075f, -0.12f}, {0.032f, 0.07f, 0.04f}, plain(kPolymer), {20.0f, 0.0f, 0.0f});
    box(root, "Stock", {0.0f, -0.025f, -0.31f}, {0.05f, 0.09f, 0.22f}, plain(kPolymer));
    triggerGuard(root, {0.0f, -0.05f, -0.09f});
    GameObject& handle = group(root, kActionPart, {0.033f, -0.01f, 0.05f});
    box(handle, "ChargingHandle", glm::vec3(0.0f), {0.02f, 0.012f, 0.02f}, plain(kGunMetal));
    ejectionPort(root, {0.028f, -0.012f, -0.03f}, 0.05f);
    // The flash hider ends at 0.545 m, and this is 5 mm beyond it.
    muzzle(root, {0.0f, 0.0f, 0.55f}, 0.2f);
    hand(root, kRightHandPart, {0.0f, -0.075f, -0.125f}, {0.1f, -0.3f, -0.42f});
    hand(root, kLeftHandPart, {0.0f, -0.045f, 0.2f}, {-0.17f, -0.28f, -0.1f});
}

void buildGrenade(GameObject& root, const std::string& skin) {
    // The grenade has a group apart from the hands, so it can be moved or hidden while both hands
    // stay.
    GameObject& grenade = group(root, "Grenade", glm::vec3(0.0f));
    part(grenade, "Body", PrimitiveMesh::Sphere, {0.0f, 0.0f, 0.0f}, {0.06f, 0.075f, 0.06f}, skinned(skin, kOlive),
         kIdentityRotation);
    // A direct cylinder again, so it is 24 mm tall. It runs from 0.031 to 0.055 m, with its foot
    // inside the body, whose top is at 0.0375.
    part(grenade, "Fuse", PrimitiveMesh::Cylinder, {0.0f, 0.043f, 0.0f}, {0.024f, 0.012f, 0.024f}, plain(kGunMetal),
         kIdentityRotation);
    box(grenade, "Lever", {0.0f, 0.02f, -0.03f}, {0.014f, 0.06f, 0.006f}, plain(kGunMetal), {-15.0f, 0.0f, 0.0f});
    box(grenade, "PinRing", {-0.025f, 0.05f, 0.0f}, {0.003f, 0.022f, 0.022f}, plain(kBlade));
    hand(root, kRightHandPart, {0.01f, -0.03f, -0.02f}, {0.1f, -0.3f, -0.3f});
    // The other hand close by and a little lower, a finger through the pin.
    hand(root, kLeftHandPart, {-0.07f, -0.02f, 0.0f}, {-0.3f, -0.36f, -0.26f});
}

void buildCrossbow(GameObject& root, const std::string& skin) {
    const Material stock = skinned(skin, kWood);
    box(root, "Stock", {0.0f, -0.02f, 0.02f}, {0.04f, 0.045f, 0.42f}, stock);
    box(root, "Butt", {0.0f, -0.05f, -0.2f}, {0.045f, 0.08f, 0.12f}, stock, {8.0f, 0.0f, 0.0f});
    box(root, "Grip", {0.0f, -0.07f, -0.08f}, {0.03f, 0.07f, 0.04f}, stock, {20.0f, 0.0f, 0.0f});
    box(root, "Rail", {0.0f, 0.008f, 0.08f}, {0.02f, 0.012f, 0.36f}, plain(kGunMetal));
    box(root, "Stirrup", {0.0f, -0.01f, 0.25f}, {0.07f, 0.008f, 0.01f}, plain(kGunMetal));
    // The bow: two limbs out from the front of the stock, their tips swept back, and the string from the
    // tips back to the latch.
    box(root, "LimbRight", {0.095f, 0.0f, 0.185f}, {0.2f, 0.016f, 0.022f}, plain(kPolymer), {0.0f, 18.0f, 0.0f});
    // Mirrors the right limb: x and the yaw change sign together. At 18 degrees a limb 0.2 m long
    // reaches from the middle to x = 0.19, its tip about 3 cm behind its centre.
    box(root, "LimbLeft", {-0.095f, 0.0f, 0.185f}, {0.2f, 0.016f, 0.022f}, plain(kPolymer), {0.0f, -18.0f, 0.0f});
    // Length and yaw are worked out to join tip and latch. Half of 0.255 m at 48 degrees covers
    // about 0.095 sideways and 0.085 along, so the string runs from the latch near z = 0 to x =
    // 0.19, z = 0.17. Changing the limbs means working this out anew.
    box(root, "StringRight", {0.095f, 0.006f, 0.085f}, {0.003f, 0.003f, 0.255f}, plain(kString), {0.0f, 48.0f, 0.0f});
    box(root, "StringLeft", {-0.095f, 0.006f, 0.085f}, {0.003f, 0.003f, 0.255f}, plain(kString), {0.0f, -48.0f, 0.0f});
    box(root, "Latch", {0.0f, 0.016f, -0.01f}, {0.024f, 0.014f, 0.02f}, plain(kGunMetal));
    // The bolt on the rail: what a reload lays on again.
    GameObject& bolt = group(root, kMagazinePart, {0.0f, 0.02f, 0.15f});
    // With the group at z = 0.15 the shaft runs from -0.02 to 0.32 m in the root's frame, so its
    // tail lies at the latch.
    box(bolt, "Shaft", {0.0f, 0.0f, 0.0f}, {0.01f, 0.01f, 0.34f}, plain(kWood));
    box(bolt, "Head", {0.0f, 0.0f, 0.18f}, {0.02f, 0.015f, 0.04f}, plain(kBlade));
    box(bolt, "Fletching", {0.0f, 0.006f, -0.15f}, {0.002f, 0.02f, 0.05f}, plain(kShellRed));
    // A size of 0 gives a muzzle without a flash. It sits at the bolt's height and 1 cm ahead of
    // the tip of its head, at 0.35.
    muzzle(root, {0.0f, 0.02f, 0.36f}, 0.0f);
    hand(root, kRightHandPart, {0.0f, -0.075f, -0.085f}, {0.1f, -0.3f, -0.36f});
    hand(root, kLeftHandPart, {0.0f, -0.05f, 0.14f}, {-0.17f, -0.28f, -0.1f});
}

// One line per weapon: where it sits, how it reloads and kicks, what it throws out.
// clang-format off
const std::array<ViewModelTuning, 11> kTunings{{
    //  model         rest position             pitch  aim position             reload                 back    up    rec    travel  cyc    scope  swing  case    case colour
    {"hands",      {0.16f, -0.14f, 0.34f},   0.0f, {0.16f, -0.14f, 0.34f},  ReloadStyle::None,     0.0f,   0.0f,  9.0f, 0.0f,   false, false, false, 0.0f,   {}},
    {"knife",      {0.16f, -0.14f, 0.36f},   0.0f, {0.16f, -0.14f, 0.36f},   ReloadStyle::None,     0.0f,   0.0f,  5.0f, 0.0f,   false, false, true,  0.0f,   {}},
    {"m1911",      {0.098f, -0.054f, 0.367f}, 6.5f, {0.0f, -0.043f, 0.3f},  ReloadStyle::Magazine, 0.03f,  6.0f, 10.0f, 0.035f, false, false, false, 0.018f, kBrass},
    {"shotgun",    {0.244f, -0.132f, 0.545f}, 0.5f, {0.0f, -0.034f, 0.2f},  ReloadStyle::Shells,   0.07f,  9.0f,  4.0f, 0.07f,  true,  false, false, 0.06f,  kShellRed},
    {"mp5",        {0.17f, -0.063f, 0.367f}, 4.5f, {0.0f, -0.055f, 0.16f}, ReloadStyle::Magazine, 0.025f, 2.0f, 14.0f, 0.06f,  false, false, false, 0.018f, kBrass},
    {"ak47",       {0.209f, -0.1f, 0.469f}, 1.0f, {0.0f, -0.046f, 0.2f},   ReloadStyle::Magazine, 0.035f, 3.0f, 11.0f, 0.08f,  false, false, false, 0.035f, kBrass},
    {"m4",         {0.204f, -0.087f, 0.432f}, 2.0f, {0.0f, -0.058f, 0.2f},  ReloadStyle::Magazine, 0.03f,  2.5f, 12.0f, 0.05f,  false, false, false, 0.033f, kBrass},
    {"sniper",     {0.288f, -0.151f, 0.635f}, 0.0f, {0.0f, -0.055f, 0.25f}, ReloadStyle::Magazine, 0.08f,  8.0f,  3.5f, 0.07f,  true,  true,  false, 0.05f,  kBrass},
    {"machinegun", {0.251f, -0.123f, 0.563f}, 0.5f, {0.0f, -0.06f, 0.22f},  ReloadStyle::Magazine, 0.04f,  2.5f,  9.0f, 0.08f,  false, false, false, 0.035f, kBrass},
    {"grenade",    {0.15f, -0.13f, 0.4f},    0.0f, {0.15f, -0.13f, 0.4f},   ReloadStyle::None,     0.0f,   0.0f,  9.0f, 0.0f,   false, false, false, 0.0f,   {}},
    {"crossbow",   {0.168f, -0.066f, 0.386f}, 6.5f, {0.0f, -0.03f, 0.2f},  ReloadStyle::Bolt,     0.02f,  3.0f,  8.0f, 0.0f,   false, false, false, 0.0f,   {}},
}};
// clang-format on

// The model files that stand in for the primitives of the guns (assets/models/<file>.glb): the gun alone,
// its nodes named as the parts here, with empties "RightHandGrip" and "LeftHandGrip" where the hands go.
std::string_view modelFile(std::string_view model) {
    // A name with no line here gives an empty result, which sends the weapon to its primitives.
    // That is the case for the hands, the knife and the grenade.
    if (model == "m1911") return "WeaponM1911";
    if (model == "shotgun") return "WeaponShotgun";
    if (model == "mp5") return "WeaponMP5";
    if (model == "ak47") return "WeaponAK47";
    if (model == "m4") return "WeaponM4";
    if (model == "sniper") return "WeaponSniper";
    if (model == "machinegun") return "WeaponMachineGun";
    if (model == "crossbow") return "WeaponCrossbow";
    return {};
}

// Where the sleeves run from the grips, in the view model's frame (metres).
constexpr glm::vec3 kRightElbow{0.1f, -0.23f, -0.28f};
// Added to the position of a grip, so these are offsets from the hand and not fixed points.
constexpr glm::vec3 kLeftElbow{-0.17f, -0.23f, -0.29f};
// Less far back than for the long guns, as the pistol's left hand closes round the same grip as
// the right.
constexpr glm::vec3 kPistolLeftElbow{-0.19f, -0.22f, -0.2f};

// A gloved hand at a grip of the model, in the grip's parent (so that a hand on a pump goes with it).
GameObject* handAtGrip(GameObject& root, const char* gripName, const char* name, glm::vec3 elbowOffset) {
    Transform* grip = findPart(root.transform(), gripName);
    Transform* parent = grip ? grip->parent() : nullptr;
    // Covers both a model without this grip and a grip with no parent; either way no hand is built
    // and the caller gets null. The lines below may then use both pointers freely.
    if (!parent) return nullptr;
    const glm::vec3 at = grip->localPosition();
    // The offset is added in the root's frame and the sum then taken through world space into the
    // parent's frame. The forearm thus keeps its direction even when the model's nodes are turned
    // or scaled, while the grip itself is already in the parent's frame.
    const glm::vec3 elbowInRoot = root.transform().inverseTransformPoint(grip->position()) + elbowOffset;
    const glm::vec3 elbow = parent->inverseTransformPoint(root.transform().transformPoint(elbowInRoot));
    return &hand(parent->gameObject(), name, at, elbow);
}

// The gun from its model file, the primitive hands at its grips and the flash at its muzzle; false (and
// nothing left behind) when the file is not there to be read.
bool buildFromModelFile(GameObject& root, const ViewModelTuning& tuning) {
    const std::string_view file = modelFile(tuning.model);
    ModelLibrary* library = root.world().system<ModelLibrary>();
    // These tests come before anything is created, so returning here leaves the root untouched for
    // the primitive builders.
    if (file.empty() || !library || !library->model(file)) return false;
    GameObject& holder = group(root, "Model", glm::vec3(0.0f));
    holder.setActive(false); // the renderer builds the nodes when it wakes: name the file first
    auto& renderer = holder.addComponent<ModelRenderer>();
    renderer.model = std::string(file);
    renderer.castShadows = false;
    // Waking the holder makes the renderer load the file it was given, so its nodes can be
    // searched from here on.
    holder.setActive(true);
    // The library may know the file and the renderer still end up without data. The holder is then
    // removed, or the primitives built next would share the root with an empty model.
    if (!renderer.data()) {
        root.world().destroy(holder);
        return false;
    }
    handAtGrip(root, "RightHandGrip", kRightHandPart, kRightElbow);
    GameObject* left = handAtGrip(root, "LeftHandGrip", kLeftHandPart, tuning.model == "m1911" ? kPistolLeftElbow : kLeftElbow);
    // Without a left grip there is no hand to hold the shell, so shell and port are both left out.
    if (tuning.reload == ReloadStyle::Shells && left) {
        // The loose shell, and the port it goes in by, as the primitives have them.
        GameObject& shell = group(*left, kShellPart, {0.0f, 0.022f, 0.02f});
        // The same measures as in buildShotgun; change both places together.
        tube(shell, "Hull", {0.0f, 0.0f, 0.006f}, 0.019f, 0.058f, plain(kShellRed));
        tube(shell, "Head", {0.0f, 0.0f, -0.028f}, 0.02f, 0.012f, plain(kBrass));
        shell.setActive(false);
        group(root, "LoadingPort", {0.0f, -0.033f, 0.0f});
    }
    // The case length tells the guns with a flash from the crossbow, whose row has 0. The muzzle
    // comes from the model file, so a file without that node simply gets no flash. All guns but
    // the pistol share one size here, unlike the primitives, which range from 0.12 to 0.2.
    if (Transform* m = findPart(root.transform(), kMuzzlePart); m && tuning.caseLength > 0.0f)
        muzzleFlash(m->gameObject(), tuning.model == "m1911" ? 0.1f : 0.16f);
    return true;
}

std::string_view defaultModel(WeaponKind kind) {
    switch (kind) {
    case WeaponKind::Unarmed: return "hands";
    case WeaponKind::Melee: return "knife";
    case WeaponKind::Pistol: return "m1911";
    case WeaponKind::Shotgun: return "shotgun";
    case WeaponKind::Smg: return "mp5";
    // A rifle that names no model gets the M4; the AK47 is reached only by naming it.
    case WeaponKind::Rifle: return "m4";
    case WeaponKind::Sniper: return "sniper";
    case WeaponKind::MachineGun: return "machinegun";
    case WeaponKind::Grenade: return "grenade";
    case WeaponKind::Crossbow: return "crossbow";
    }
    // Catches a number outside the enumeration, for instance one cast from data. There is no
    // default case, so a compiler can warn about a kind that was added but not handled.
    return "hands";
}

// An exact, case-sensitive match. The pointer leads into the constant table, so it stays valid and
// must not be freed; null means no such row.
const ViewModelTuning* specNamed(std::string_view model) {
    for (const ViewModelTuning& s : kTunings) {
        if (s.model == model) return &s;
    }
    return nullptr;
}

} // namespace

std::span<const std::string_view> viewModelNames() {
    // Filled on the first call and kept from then on, so the span handed out stays valid. Its
    // length and order follow the tuning table.
    static const std::array<std::string_view, kTunings.size()> names = [] {
        std::array<std::string_view, kTunings.size()> out{};
        for (std::size_t i = 0; i < kTunings.size(); ++i) out[i] = kTunings[i].model;
        return out;
    }();
    return names;
}

std::optional<ViewModelTuning> findViewModelTuning(WeaponKind kind, std::string_view model) {
    // An empty name is replaced by the kind's own model before the search. A name that is given
    // but unknown finds no row, and the caller learns so from the empty result.
    if (const ViewModelTuning* s = specNamed(model.empty() ? defaultModel(kind) : model)) return *s;
    return std::nullopt;
}

const ViewModelTuning& viewModelTuning(WeaponKind kind, std::string_view model) {
    if (const ViewModelTuning* s = specNamed(model)) return *s;
    // Serves both an empty name and an unknown one, as neither matches a row. The pointer is not
    // tested, so every name defaultModel() returns must have its row in the table; renaming one
    // there alone would dereference null here.
    return *specNamed(defaultModel(kind));
}

// Depth first, starting with the root itself, and the first match wins. If two nodes share a name,
// the one earlier in this order hides the other, so names the code searches for should be unique
// under a view model. Null when nothing matches.
Transform* findPart(Transform& root, std::string_view name) {
    if (root.gameObject().name() == name) return &root;
    for (Transform* child : root.children()) {
        if (Transform* found = findPart(*child, name)) return found;
    }
    return nullptr;
}

// Tries the model file first and builds from primitives otherwise. The skin goes to the primitive
// builders alone; a gun from a model file keeps the materials of that file.
GameObject& buildWeaponViewModel(GameObject& weaponObject, WeaponKind kind, const std::string& skin,
                                 std::string_view model) {
    // An unknown name is reported but does not stop the build: the lookup below falls back to the
    // model of the weapon's kind. An empty name is a normal choice and logs nothing.
    if (!model.empty() && !specNamed(model)) {
        log::error("weapon \"" + weaponObject.name() + "\": no view model named \"" + std::string(model) +
                   "\"; it holds the " + std::string(defaultModel(kind)) + "'s");
    }
    const ViewModelTuning& tuning = viewModelTuning(kind, model);
    GameObject& root = weaponObject.world().createObject(kViewModelName, &weaponObject);
    // Of the tuning, only the rest position is applied to the root here; the rest pitch and the
    // aim position are not.
    root.transform().setLocalPosition(tuning.restPosition);
    // A model file of the gun, when the game has one to read, names its nodes as the parts below and
    // stands in for the primitives; the same animation drives either.
    if (buildFromModelFile(root, tuning)) return root;
    // Each builder puts its parts in one place, under the names the animation looks for.
    const std::string_view name = tuning.model;
    // The last branch takes whatever is left, so a row added to the table without a branch of its
    // own would come out as a crossbow.
    if (name == "hands") buildHands(root);
    else if (name == "knife") buildKnife(root, skin);
    else if (name == "m1911") buildM1911(root, skin);
    else if (name == "shotgun") buildShotgun(root, skin);
    else if (name == "mp5") buildMp5(root, skin);
    else if (name == "ak47") buildAk47(root, skin);
    else if (name == "m4") buildM4(root, skin);
    else if (name == "sniper") buildSniper(root, skin);
    else if (name == "machinegun") buildMachineGun(root, skin);
    else if (name == "grenade") buildGrenade(root, skin);
    else buildCrossbow(root, skin);
    return root;
}

} // namespace df
