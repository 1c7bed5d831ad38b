// Transform hierarchy and the cached local-to-world values.
#include "platform/engine/transform.h"

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace df {

// Treats the local position, rotation and scale as the source and derives world values on demand.
// A setter stores a local value and calls markDirty, which flags the subtree and raises the change
// counts; the next world getter calls refresh, which brings the parent up to date first. World
// setters convert into the parent's space and end in the local setters. Because refresh works from
// the top down, a clean transform has clean ancestors, and markDirty's early stop relies on that.
// setParent relinks the hierarchy and then has the world re-evaluate activation.
void Transform::markDirty() {
    ++s_changeCount;
    ++m_version;
    // A dirty transform's descendants are all dirty already (and counted), so the walk can stop there.
    if (m_dirty) return;
    m_dirty = true;
    for (Transform* child : m_children) child->markDirty();
}

void Transform::refresh() const {
    if (!m_dirty) return;
    // Translation × rotation × scale, put together column by column rather than multiplied out.
    const glm::mat3 rotation = glm::mat3_cast(m_localRotation);
    const glm::mat4 local(glm::vec4(rotation[0] * m_localScale.x, 0.0f), glm::vec4(rotation[1] * m_localScale.y, 0.0f),
                          glm::vec4(rotation[2] * m_localScale.z, 0.0f), glm::vec4(m_localPosition, 1.0f));
    // These calls refresh the parent first, and so on up to the nearest clean ancestor, so this
    // transform is never marked clean below a dirty one.
    if (m_parent) {
        m_localToWorld = m_parent->localToWorldMatrix() * local;
        m_worldRotation = glm::normalize(m_parent->rotation() * m_localRotation);
        // Multiplied axis by axis, which ignores how rotation mixes the axes: under a parent
        // scaled (2,1,1), a child turned 90 degrees about z reports (2,1,1), though its own x axis
        // is stretched by 1 and its y axis by 2.
        m_lossyScale = m_parent->lossyScale() * m_localScale;
    } else {
        m_localToWorld = local;
        m_worldRotation = m_localRotation;
        m_lossyScale = m_localScale;
    }
    m_dirty = false;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    refresh();
    return m_localToWorld;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::setLocalPosition(const glm::vec3& p) {
    m_localPosition = p;
    markDirty();
}

void Transform::setLocalRotation(const glm::quat& q) {
    m_localRotation = glm::normalize(q);
    markDirty();
}

void Transform::setLocalScale(const glm::vec3& s) {
    m_localScale = s;
    markDirty();
}

glm::vec3 Transform::localEulerAngles() const { return toEuler(m_localRotation); }
void Transform::setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(fromEuler(degrees)); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

glm::quat Transform::rotation() const {
    refresh();
    return m_worldRotation;
}

glm::vec3 Transform::lossyScale() const {
    refresh();
    return m_lossyScale;
}

// Stored values are relative to the parent, so the world point is converted first: under an
// unrotated parent at (10,0,0) with scale 2, world (14,0,0) becomes local (2,0,0).
void Transform::setPosition(const glm::vec3& p) { setLocalPosition(m_parent ? m_parent->inverseTransformPoint(p) : p); }

void Transform::setRotation(const glm::quat& q) {
    setLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
}

glm::vec3 Transform::eulerAngles() const { return toEuler(rotation()); }
void Transform::setEulerAngles(const glm::vec3& degrees) { setRotation(fromEuler(degrees)); }

void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    setPosition(p);
    setRotation(q);
}

glm::vec3 Transform::right() const { return rotation() * kRight; }
glm::vec3 Transform::up() const { return rotation() * kUp; }
glm::vec3 Transform::forward() const { return rotation() * kForward; }

void Transform::setForward(const glm::vec3& direction) { setRotation(lookRotation(direction, kUp)); }

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::transformDirection(const glm::vec3& local) const { return rotation() * local; }
glm::vec3 Transform::inverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}

glm::vec3 Transform::transformVector(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 0.0f));
}

glm::vec3 Transform::inverseTransformVector(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 0.0f));
}

void Transform::translate(const glm::vec3& delta, bool inWorldSpace) {
    // A local delta is turned but not scaled, so (1,0,0) moves one world unit along the object's
    // own x axis even under a scaled parent.
    setPosition(position() + (inWorldSpace ? delta : transformDirection(delta)));
}

void Transform::rotate(const glm::vec3& eulerDegrees, bool inWorldSpace) {
    const glm::quat q = fromEuler(eulerDegrees);
    if (inWorldSpace) {
        setRotation(q * rotation());
    } else {
        setLocalRotation(m_localRotation * q);
    }
}

void Transform::rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    const glm::quat q = angleAxis(degrees, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 direction = target - position();
    // The squared length is compared, so this catches targets nearer than 1e-6, which give no
    // usable direction; the rotation then stays as it is.
    if (glm::dot(direction, direction) < 1e-12f) return;
    setRotation(lookRotation(direction, worldUp));
}

void Transform::lookAt(const Transform& target, const glm::vec3& worldUp) { lookAt(target.position(), worldUp); }

std::size_t Transform::siblingIndex() const {
    if (!m_parent) {
        auto roots = m_object->world().rootObjects();
        return static_cast<std::size_t>(std::find(roots.begin(), roots.end(), m_object) - roots.begin());
    }
    const auto& siblings = m_parent->m_children;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::setSiblingIndex(std::size_t index) {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // The index is clamped after the erase, so it counts the remaining siblings: in A, B, C,
    // moving A to 1 gives B, A, C, and a larger index puts it last.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), this);
}

Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        // The first child with the name is taken and there is no going back: with two children
        // named a, the path a/b looks only below the first.
        for (const Transform* child : at->m_children) {
            if (child->m_object->name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as its own child; setParent uses that to
    // refuse itself as parent.
    for (const Transform* t = this; t; t = t->m_parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::detachFromParent() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    m_parent = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // An object cannot go under itself or its own descendants.
    if (parent && parent->isChildOf(*this)) return;
    // World values are read while the old parent is still linked, as the getters go through
    // m_parent.
    const glm::vec3 worldPosition = position();
    const glm::quat worldRotation = rotation();
    const glm::vec3 worldScale = lossyScale();
    detachFromParent();
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    m_dirty = false;
    markDirty();
    if (worldPositionStays) {
        if (parent) {
            m_localPosition = parent->inverseTransformPoint(worldPosition);
            m_localRotation = glm::normalize(glm::inverse(parent->rotation()) * worldRotation);
            // Undoes the product in refresh, so lossyScale stays the same: world 2 under a parent
            // of 4 gives local 0.5. The parent's scale must be non-zero on each axis.
            m_localScale = worldScale / parent->lossyScale();
        } else {
            m_localPosition = worldPosition;
            m_localRotation = worldRotation;
            m_localScale = worldScale;
        }
        // markDirty stops at a transform already dirty, and the call above made it so; clearing
        // the flag lets the walk reach the children again.
        m_dirty = false;
        markDirty();
    }
    // This may run activation hooks, so it waits until the links and values are final.
    m_object->world().refreshActivation(*m_object);
}

} // namespace df
