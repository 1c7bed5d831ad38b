// The inspector (F6): the scene's objects as a tree, and the selected object's transform and components
// with their fields as the schema shows them, editable where a field is a plain value.
#pragma once

#include "platform/engine/handle.h"

#include <nlohmann/json.hpp>

#include <string>

namespace df {

class Component;
class FieldInfo;
class GameObject;
class World;

class DevInspector {
public:
    // Call between ImGui's NewFrame and Render. Clears `open` when the window's close box is clicked.
    void draw(World& world, bool* open);

    GameObject* selected() const { return m_selected.get(); }
    void select(GameObject* object) { m_selected = object; }

    // Writes one field of a component back through its schema, as a scene file would set it; false (and
    // a warning in the log) when the value does not fit the field.
    static bool writeField(Component& component, const std::string& field, const nlohmann::json& value);
    // Whether the inspector edits a field of this kind, or only shows it.
    static bool editable(const FieldInfo& field);

private:
    void drawTree(GameObject& object);
    void drawObject(GameObject& object);
    void drawComponent(Component& component);

    Handle<GameObject> m_selected;
};

} // namespace df
