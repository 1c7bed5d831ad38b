// Collider shapes on Bullet.
#include "platform/physics/detail/shapes.h"

#include "platform/engine/debug_draw.h"
#include "platform/physics/detail/bullet_math.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace df::detail {

namespace {

// Turns collider dimensions and world scale into Bullet shapes, and answers geometric questions
// about shapes already built. Scaled dimensions are worked out first and then handed to the make
// functions, which clamp again where a degenerate shape could result. The overlap and ray tests
// move their input into the shape's local space, switch on Bullet's shape type, and turn any
// normal back to world space. Boxes, spheres and capsules are handled exactly; other types get a
// fallback or are reported as unhandled.
constexpr float kPi = 3.14159265358979f;
// Bullet's own margin for boxes (metres); thin boxes get less so that the margin never eats the box.
constexpr float kBoxMargin = 0.04f;

float largest(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

glm::vec3 axisVector(int axis) {
    glm::vec3 v(0.0f);
    v[axis] = 1.0f;
    return v;
}

} // namespace

float sphereRadius(float radius, const glm::vec3& scale) {
    // A sphere cannot stretch, so the largest scale by magnitude wins: radius 0.5 at scale (1, -3,
    // 2) becomes 1.5.
    return std::max(std::abs(radius) * std::max(largest(scale.x, scale.y), std::abs(scale.z)), kMinShapeExtent);
}

CapsuleDimensions capsuleDimensions(float radius, float height, int direction, const glm::vec3& scale) {
    // The axis indexes the scale vector below, so an out-of-range direction is pulled to the
    // nearest valid one.
    const int axis = std::clamp(direction, 0, 2);
    // The radius follows the larger of the two scales across the axis; the height follows the
    // scale along it.
    const float cross = largest(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float r = std::max(std::abs(radius) * cross, kMinShapeExtent);
    // A capsule is never shorter than its two ends. Radius 0.5 and height 2 at scale (3, 1, 1)
    // along y give a radius of 1.5 and a height of 3, which is a sphere.
    const float h = std::max(std::abs(height * scale[axis]), 2.0f * r);
    return {r, h, axis};
}

float sphereVolume(float radius) { return 4.0f / 3.0f * kPi * radius * radius * radius; }

float capsuleVolume(float radius, float height) {
    // A cylinder between the end centres plus two half spheres. Radius 0.5 and height 2 give about
    // 0.785 + 0.524 = 1.309. The height must be at least twice the radius, as capsuleDimensions
    // ensures, or the cylinder term turns negative.
    return kPi * radius * radius * (height - 2.0f * radius) + sphereVolume(radius);
}

std::unique_ptr<btCollisionShape> makeBox(const glm::vec3& halfExtents) {
    const glm::vec3 h = glm::max(halfExtents, glm::vec3(kMinShapeExtent));
    auto box = std::make_unique<btBoxShape>(toBt(h));
    // setMargin keeps the outer size: the margin is carved out of the box, never added to it.
    box->setMargin(std::min(kBoxMargin, 0.2f * std::min({h.x, h.y, h.z})));
    return box;
}

std::unique_ptr<btCollisionShape> makeSphere(float radius) {
    return std::make_unique<btSphereShape>(std::max(radius, kMinShapeExtent));
}

// Takes the full length, ends included: radius 0.5 and height 2 leave 1 between the end centres.
// Anything too short becomes 0, a sphere.
std::unique_ptr<btCollisionShape> makeCapsule(float radius, float height, int axis) {
    // Bullet measures a capsule's height between the centres of its end spheres.
    const float between = std::max(height - 2.0f * radius, 0.0f);
    switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(radius, between);
    case 2: return std::make_unique<btCapsuleShapeZ>(radius, between);
    default: return std::make_unique<btCapsuleShape>(radius, between);
    }
}

float innerRadius(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        return std::min({h.x(), h.y(), h.z()});
    }
    case SPHERE_SHAPE_PROXYTYPE: return static_cast<const btSphereShape&>(shape).getRadius();
    case CAPSULE_SHAPE_PROXYTYPE: return static_cast<const btCapsuleShape&>(shape).getRadius();
    // Other shapes are measured by their axis-aligned box at the identity pose, taking half its
    // shortest side.
    default: {
        btVector3 lo, hi;
        shape.getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        return std::min({half.x(), half.y(), half.z()});
    }
    }
}

bool sphereOverlaps(const btCollisionShape& shape, const btTransform& pose, const btVector3& centre, float radius) {
    // In local space the box is axis-aligned and the capsule lies along a coordinate axis, so
    // clamping finds the nearest point.
    const btVector3 local = pose.invXform(centre);
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        // A centre inside the box clamps to itself, giving distance 0 and so an overlap for any
        // radius.
        const btVector3 nearest(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                                std::clamp(local.z(), -h.z(), h.z()));
        return (local - nearest).length2() <= radius * radius;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const float reach = radius + static_cast<const btSphereShape&>(shape).getRadius();
        return local.length2() <= reach * reach;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const int axis = capsule.getUpAxis();
        btVector3 nearest(0, 0, 0);
        // getHalfHeight reaches only to the end centres, so the capsule is this segment thickened
        // by its radius.
        nearest[axis] = std::clamp(local[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
        const float reach = radius + capsule.getRadius();
        return (local - nearest).length2() <= reach * reach;
    }
    default: return false;
    }
}

namespace {

// The first t in [0, 1] where o + t d meets a sphere at the local origin; none when o starts inside.
bool raySphere(const btVector3& o, const btVector3& d, float radius, float& t) {
    // Solves a t² + 2 b t + c = 0. From (-3, 0, 0) along (4, 0, 0) with radius 1: c = 8, b = -12,
    // a = 16, disc = 16, so t = (12 - 4) / 16 = 0.5, the point (-1, 0, 0).
    const float c = o.length2() - radius * radius;
    if (c <= 0.0f) return false;
    const float b = o.dot(d);
    if (b >= 0.0f) return false; // pointing away
    // Cannot be zero here: a zero d would have made b zero and returned above, so the division is
    // sound.
    const float a = d.length2();
    const float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    t = (-b - std::sqrt(disc)) / a;
    return t >= 0.0f && t <= 1.0f;
}

} // namespace

RayShapeHit rayShape(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                     const btVector3& to) {
    RayShapeHit out;
    const btVector3 o = pose.invXform(from);
    // The transpose of a rotation is its inverse. d keeps the ray's full length, so every t below
    // is already a fraction of the way.
    const btVector3 d = pose.getBasis().transpose() * (to - from);
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        out.known = true;
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        // Slab test: the ray is inside the box from the latest entry to the earliest exit over the
        // three axes, and the axis entered last names the face that was hit.
        float enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
        int axis = -1;
        float sign = 0.0f;
        for (int i = 0; i < 3; ++i) {
            // Dividing by a component this small would blow up, so a parallel axis only decides
            // whether the ray can hit at all.
            if (std::abs(d[i]) < 1e-12f) {
                if (o[i] < -h[i] || o[i] > h[i]) return out; // parallel and outside this slab
                continue;
            }
            float t0 = (-h[i] - o[i]) / d[i];
            float t1 = (h[i] - o[i]) / d[i];
            float s = -1.0f; // entering through the -h face
            if (t0 > t1) {
                std::swap(t0, t1);
                s = 1.0f;
            }
            if (t0 > enter) {
                enter = t0;
                axis = i;
                sign = s;
            }
            leave = std::min(leave, t1);
        }
        // The axis stays -1 when no component of d was large enough to use, as with a zero-length
        // ray.
        if (axis < 0 || enter < 0.0f || enter > leave || enter > 1.0f) return out; // inside, behind or short
        btVector3 n(0, 0, 0);
        n[axis] = sign;
        out.hit = true;
        out.fraction = enter;
        out.normal = pose.getBasis() * n;
        return out;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        out.known = true;
        float t;
        if (!raySphere(o, d, static_cast<const btSphereShape&>(shape).getRadius(), t)) return out;
        out.hit = true;
        out.fraction = t;
        out.normal = pose.getBasis() * (o + d * t).normalized();
        return out;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        out.known = true;
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const int axis = capsule.getUpAxis();
        const float r = capsule.getRadius();
        const float half = capsule.getHalfHeight();
        // Starting inside: nearer the segment than the radius.
        btVector3 nearest(0, 0, 0);
        nearest[axis] = std::clamp(o[axis], -half, half);
        // Needed before the end tests: a start in the middle of a long capsule lies outside both
        // end spheres and would otherwise hit one from within.
        if ((o - nearest).length2() <= r * r) return out;
        // Beyond any t raySphere can return, so it doubles as the mark for no hit.
        float best = 2.0f;
        btVector3 normal(0, 0, 0);
        // The side: the infinite cylinder about the axis, kept where it lies between the ends.
        btVector3 o2 = o, d2 = d;
        // Without the axial component the cylinder becomes a circle that raySphere can solve, and
        // t is still the fraction along the full ray. A ray parallel to the axis has d2 = 0, finds
        // nothing here and is left to the ends.
        o2[axis] = 0.0f;
        d2[axis] = 0.0f;
        float t;
        if (raySphere(o2, d2, r, t)) {
            const float along = o[axis] + d[axis] * t;
            if (along >= -half && along <= half) {
                best = t;
                normal = o2 + d2 * t;
            }
        }
        // The ends.
        for (float end : {-half, half}) {
            btVector3 c(0, 0, 0);
            c[axis] = end;
            // Whole spheres are tested, though half of each lies within the capsule. A ray from
            // outside must cross the outer surface before reaching that half, so the smallest t is
            // still the true entry.
            if (raySphere(o - c, d, r, t) && t < best) {
                best = t;
                normal = o - c + d * t;
            }
        }
        if (best > 1.0f) return out;
        out.hit = true;
        out.fraction = best;
        out.normal = pose.getBasis() * normal.normalized();
        return out;
    }
    default: return out;
    }
}

void drawShape(DebugDraw& draw, const btCollisionShape& shape, const btTransform& pose, const glm::vec4& colour) {
    const glm::vec3 centre = toGlm(pose.getOrigin());
    const glm::quat rotation = toGlm(pose.getRotation());
    switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        draw.box(centre, toGlm(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin()), rotation, colour);
        break;
    case SPHERE_SHAPE_PROXYTYPE:
        draw.sphere(centre, static_cast<const btSphereShape&>(shape).getRadius(), colour);
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const int axis = capsule.getUpAxis();
        const float r = capsule.getRadius();
        const glm::vec3 along = rotation * axisVector(axis) * capsule.getHalfHeight();
        const glm::vec3 a = centre + along;
        const glm::vec3 b = centre - along;
        draw.sphere(a, r, colour);
        draw.sphere(b, r, colour);
        // The two axes across the capsule's own each give a pair of opposite side lines, four in
        // all; for axis 1 they are axes 2 and 0.
        for (int i = 1; i <= 2; ++i) {
            const glm::vec3 side = rotation * axisVector((axis + i) % 3) * r;
            draw.line(a + side, b + side, colour);
            draw.line(a - side, b - side, colour);
        }
        break;
    }
    default: break;
    }
}

} // namespace df::detail
