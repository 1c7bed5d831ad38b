// The transform of a game object: local position, rotation and scale under a parent, world values
// derived on demand and cached until something above changes.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace df {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : m_object(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *m_object; }

    // Hierarchy. Children keep their order; a new child goes last.
    Transform* parent() const { return m_parent; }
    // Reparents; with worldPositionStays the world position, rotation and scale are kept.
    void setParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return m_children.size(); }
    Transform& child(std::size_t index) const { return *m_children[index]; }
    const std::vector<Transform*>& children() const { return m_children; }
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    // A direct or deeper child by a path of names separated by '/', inactive ones included.
    Transform* find(std::string_view path) const;
    Transform& root();
    bool isChildOf(const Transform& ancestor) const;

    // Local values, relative to the parent.
    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);

    // World values.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 right() const;
    glm::vec3 up() const;
    glm::vec3 forward() const;
    // Turns so that forward points along `direction` (world), up as near `worldUp` as it can.
    void setForward(const glm::vec3& direction);

    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    // Rotation only.
    glm::vec3 transformDirection(const glm::vec3& local) const;
    glm::vec3 inverseTransformDirection(const glm::vec3& world) const;
    // Rotation and scale.
    glm::vec3 transformVector(const glm::vec3& local) const;
    glm::vec3 inverseTransformVector(const glm::vec3& world) const;

    void translate(const glm::vec3& delta, bool inWorldSpace = false);
    void rotate(const glm::vec3& eulerDegrees, bool inWorldSpace = false);
    void rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    void lookAt(const Transform& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    // Change counts for systems that mirror transforms (physics): version() grows when this transform's
    // world values may have changed (its own local values, its parent, or anything above); changeCount()
    // when any transform's did, in every world. Compared with values seen before, they tell what to look at.
    std::uint32_t version() const { return m_version; }
    static std::uint64_t changeCount() { return s_changeCount; }

private:
    friend class GameObject;
    friend class World;

    void markDirty();
    void refresh() const;
    void detachFromParent();

    GameObject* m_object;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    mutable glm::mat4 m_localToWorld{1.0f};
    mutable glm::quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 m_lossyScale{1.0f};
    mutable bool m_dirty = false;
    std::uint32_t m_version = 0;

    static inline std::uint64_t s_changeCount = 0;
};

} // namespace df
