// The inspector: the object tree and the selected object's fields, read and written through the schema.
#include "platform/render/dev_object_panel.h"

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/schema.h"
#include "platform/engine/transform.h"
#include "platform/engine/world.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace df {
namespace {

// Draws an object tree and, below it, widgets for the selected object, rebuilt from live values on
// each frame. A click in the tree sets the selection handle, which the lower half resolves again
// before drawing. Component fields are read as JSON, turned into a local value for a widget, and
// sent back through writeField only when the widget reports a change. Name, active state and
// transform bypass the schema and use the object's own setters. ImGui's Begin, Push and Tree calls
// have to stay balanced on each path, early returns included.
constexpr std::size_t kTextCapacity = 512; // bytes a string field can be edited up to

// Fails on a wrong length before writing anything, but a non-number part way leaves the earlier
// elements already in `out`, so use `out` only after true. For example, [1, 2] with a count of 3
// is refused at once.
bool numbers(const nlohmann::json& value, std::size_t count, float* out) {
    if (!value.is_array() || value.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) return false;
        out[i] = value[i].get<float>();
    }
    return true;
}

// Uses the same floatToJson conversion as single float fields, so vector elements and scalars are
// written back alike.
nlohmann::json numbersToJson(const float* values, std::size_t count) {
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i) out.push_back(floatToJson(values[i]));
    return out;
}

// A text box over a string; true with the new text when it was edited.
bool editText(const char* label, const std::string& current, std::string& edited) {
    // The zeroed buffer and the copy limit of 511 bytes guarantee a terminating zero, which
    // strncpy alone does not. The buffer is refilled on each call; ImGui holds the text being
    // typed while the box is active.
    std::array<char, kTextCapacity> buffer{};
    std::strncpy(buffer.data(), current.c_str(), buffer.size() - 1);
    // True comes only with Enter, so half-typed names or enum values are not written on each
    // keystroke.
    if (!ImGui::InputText(label, buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) return false;
    edited = buffer.data();
    return true;
}

} // namespace

// Kinds accepted here need a matching case in drawComponent's switch; without one the field would
// draw no widget at all.
bool DevInspector::editable(const FieldInfo& field) {
    switch (field.kind()) {
    case FieldKind::Bool:
    case FieldKind::Int:
    case FieldKind::Enum:
    case FieldKind::Float:
    case FieldKind::Double:
    case FieldKind::String:
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Vec4:
    case FieldKind::Rotation: return true;
    default: return false;
    }
}

bool DevInspector::writeField(Component& component, const std::string& field, const nlohmann::json& value) {
    const TypeInfo* type = component.typeInfo();
    // A component without type information takes the same failure path as an unknown field name.
    const FieldInfo* info = type ? type->field(field) : nullptr;
    if (!info) {
        log::warning("inspector: no field \"" + field + "\" on this component");
        return false;
    }
    std::vector<LoadError> errors;
    FieldRead read("inspector", errors);
    // Wrapping the value in a one-entry object, such as {"radius": 2.0}, lets the schema's
    // ordinary reader check and convert it. Problems are collected in `errors`, and an empty list
    // is what counts as success.
    type->readFields(component, nlohmann::json{{field, value}}, read);
    for (const LoadError& e : errors) log::warning("inspector: " + e.message());
    return errors.empty();
}

void DevInspector::draw(World& world, bool* open) {
    ImGui::SetNextWindowSize(ImVec2(420.0f, 560.0f), ImGuiCond_FirstUseEver);
    // At the right edge, clear of the frame-time overlay in the top left corner.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The 440 is the 420 width plus a 20 pixel margin: a 1280 wide display puts the window at x =
    // 840. Displays narrower than 440 clamp to the left edge.
    ImGui::SetNextWindowPos(ImVec2(std::max(0.0f, display.x - 440.0f), 10.0f), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Inspector", open)) {
        // A collapsed window still needs its End before returning.
        ImGui::End();
        return;
    }
    ImGui::Text("%zu objects", world.objectCount());
    if (ImGui::BeginChild("tree", ImVec2(0.0f, ImGui::GetContentRegionAvail().y * 0.4f), true)) {
        for (GameObject* root : world.rootObjects()) drawTree(*root);
    }
    // EndChild is outside the condition because ImGui requires it whatever BeginChild returned.
    ImGui::EndChild();
    // The handle is resolved once per frame, and a null result shows the hint instead.
    if (GameObject* object = m_selected.get()) drawObject(*object);
    else ImGui::TextDisabled("Select an object above.");
    ImGui::End();
}

void DevInspector::drawTree(GameObject& object) {
    const auto& children = object.transform().children();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    // A leaf pushes nothing onto ImGui's tree stack, so it must not reach the TreePop below; the
    // test for children there matches this flag.
    if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    if (m_selected.get() == &object) flags |= ImGuiTreeNodeFlags_Selected;
    const bool inactive = !object.activeInHierarchy();
    // The flag is held in a local so that the push and the pop agree. The colour is popped before
    // the recursion, leaving each child to choose its own.
    if (inactive) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // The object's address is the ImGui id, so objects with equal names keep separate open states.
    // The name goes through "%s" because it may contain percent signs.
    const bool opened = ImGui::TreeNodeEx(static_cast<void*>(&object), flags, "%s", object.name().c_str());
    if (inactive) ImGui::PopStyleColor();
    // A click that opens or closes the node leaves the selection alone.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) m_selected = &object;
    if (opened && !children.empty()) {
        for (Transform* child : children) drawTree(child->gameObject());
        ImGui::TreePop();
    }
}

void DevInspector::drawObject(GameObject& object) {
    // Scopes the widget ids by object, so an edit in progress in "name" or "position" does not
    // carry over when the selection changes.
    ImGui::PushID(&object);
    std::string name;
    if (editText("name", object.name(), name)) object.setName(name);
    bool active = object.activeSelf();
    if (ImGui::Checkbox("active", &active)) object.setActive(active);
    ImGui::SameLine();
    ImGui::Text("tag %s, layer %d", object.tag().c_str(), object.layer());

    if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
        Transform& t = object.transform();
        glm::vec3 position = t.localPosition();
        // ImGui edits three consecutive floats starting at x. Working on a copy means the setter
        // runs only after a real change.
        if (ImGui::DragFloat3("position", &position.x, 0.05f)) t.setLocalPosition(position);
        glm::vec3 angles = t.localEulerAngles();
        if (ImGui::DragFloat3("rotation", &angles.x, 0.5f)) t.setLocalEulerAngles(angles);
        glm::vec3 scale = t.localScale();
        if (ImGui::DragFloat3("scale", &scale.x, 0.01f)) t.setLocalScale(scale);
    }
    for (std::size_t i = 0; i < object.componentCount(); ++i) drawComponent(object.component(i));
    ImGui::PopID();
}

void DevInspector::drawComponent(Component& component) {
    const TypeInfo* type = component.typeInfo();
    // Two components of the same type on one object would otherwise share widget ids.
    ImGui::PushID(&component);
    const char* title = type ? type->name().c_str() : "(unregistered component)";
    // Without type information the title is still shown, but there are no fields to list, so it
    // leaves here whether open or not.
    if (!ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen) || !type) {
        ImGui::PopID();
        return;
    }
    // One snapshot serves the whole loop; a write made for one field shows up in the others on the
    // next frame.
    const nlohmann::json values = inspect(component);
    for (const FieldInfo* field : type->fields()) {
        const std::string& name = field->name();
        // A field absent from the snapshot becomes JSON null, which the cases below turn into a
        // default or show as text.
        const nlohmann::json value = values.contains(name) ? values.at(name) : nlohmann::json();
        const char* label = name.c_str();
        if (!editable(*field)) {
            ImGui::TextDisabled("%s: %s", label, describeJson(value).c_str());
            continue;
        }
        nlohmann::json edited;
        bool changed = false;
        switch (field->kind()) {
        case FieldKind::Bool: {
            bool v = value.is_boolean() && value.get<bool>();
            if ((changed = ImGui::Checkbox(label, &v))) edited = v;
            break;
        }
        case FieldKind::Int: {
            int v = value.is_number() ? value.get<int>() : 0;
            if ((changed = ImGui::InputInt(label, &v))) edited = v;
            break;
        }
        case FieldKind::Float:
        case FieldKind::Double: {
            float v = value.is_number() ? value.get<float>() : 0.0f;
            if ((changed = ImGui::DragFloat(label, &v, 0.01f))) edited = floatToJson(v);
            break;
        }
        case FieldKind::String:
        case FieldKind::Enum: {
            std::string text;
            // A value that is not a string is shown as its JSON text, so null appears as "null".
            const std::string current = value.is_string() ? value.get<std::string>() : value.dump();
            if ((changed = editText(label, current, text))) edited = text;
            break;
        }
        case FieldKind::Vec2:
        case FieldKind::Vec3:
        case FieldKind::Vec4:
        case FieldKind::Rotation: {
            // Rotation falls into the last branch with Vec3 and is edited as three numbers.
            const std::size_t n = field->kind() == FieldKind::Vec2 ? 2 : field->kind() == FieldKind::Vec4 ? 4 : 3;
            float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // A value of unexpected shape is shown read-only; `changed` stays false, so nothing is
            // written over it.
            if (!numbers(value, n, v)) {
                ImGui::TextDisabled("%s: %s", label, describeJson(value).c_str());
                break;
            }
            // Speed is per pixel dragged: ten pixels turn a rotation by 5 but move a vector
            // element by 0.1.
            const float speed = field->kind() == FieldKind::Rotation ? 0.5f : 0.01f;
            if (n == 2) changed = ImGui::DragFloat2(label, v, speed);
            else if (n == 3) changed = ImGui::DragFloat3(label, v, speed);
            else changed = ImGui::DragFloat4(label, v, speed);
            if (changed) edited = numbersToJson(v, n);
            break;
        }
        default: break;
        }
        // The result is not needed here: a refused value is logged by writeField, and the next
        // frame reads the field afresh.
        if (changed) writeField(component, name, edited);
    }
    ImGui::PopID();
}

} // namespace df
