// The one debug-draw interface that physics, navigation and the AI write to (colliders, the navigation
// mesh, agent paths, cover points, intent), drawn by the window and toggled there; tests record it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace df {

class DebugDraw {
public:
    virtual ~DebugDraw() = default;
    virtual void line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour) = 0;
    virtual void text(const glm::vec3& at, const std::string& text, const glm::vec4& colour) = 0;

    // Shapes made of lines.
    void box(const glm::vec3& centre, const glm::vec3& halfExtents, const glm::quat& rotation, const glm::vec4& colour);
    void sphere(const glm::vec3& centre, float radius, const glm::vec4& colour);
    void cross(const glm::vec3& at, float size, const glm::vec4& colour);
    void arrow(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour);
};

// Keeps what was drawn, for the renderer to draw in one go and for tests to look at.
class DebugDrawList final : public DebugDraw {
public:
    struct Line {
        glm::vec3 from, to;
        glm::vec4 colour;
    };
    struct Label {
        glm::vec3 at;
        std::string text;
        glm::vec4 colour;
    };

    void line(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour) override {
        m_lines.push_back({from, to, colour});
    }
    void text(const glm::vec3& at, const std::string& text, const glm::vec4& colour) override {
        m_labels.push_back({at, text, colour});
    }
    void clear() {
        m_lines.clear();
        m_labels.clear();
    }
    const std::vector<Line>& lines() const { return m_lines; }
    const std::vector<Label>& labels() const { return m_labels; }

private:
    std::vector<Line> m_lines;
    std::vector<Label> m_labels;
};

} // namespace df
