// Building a model's node tree as objects, and the skinning matrices from them.
#include "platform/graphics/model_renderer.h"

#include "platform/anim/animator.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"

namespace df {

namespace {

void collectParts(Transform& at, const std::string& name, const ModelData& model, std::vector<Handle<GameObject>>& nodes) {
    for (Transform* child : at.children()) {
        const ModelPart* part = child->gameObject().getComponent<ModelPart>();
        // Objects without the mark (a weapon in a hand) are someone else's, and so is what is under them.
        if (!part || part->model != name || child->gameObject().destroyPending()) continue;
        if (part->node >= 0 && static_cast<std::size_t>(part->node) < model.nodes.size() &&
            !nodes[static_cast<std::size_t>(part->node)])
            nodes[static_cast<std::size_t>(part->node)] = child->gameObject();
        collectParts(*child, name, model, nodes);
    }
}

// Takes an object out of the tree at once and destroys it at the end of the frame.
void discard(World& world, GameObject& object) {
    object.transform().setParent(nullptr, false);
    world.destroy(object);
}

} // namespace

GameObject* ModelRenderer::nodeObject(int node) const {
    if (node < 0 || static_cast<std::size_t>(node) >= m_nodes.size()) return nullptr;
    return m_nodes[static_cast<std::size_t>(node)].get();
}

bool ModelRenderer::jointMatrices(int meshNode, std::vector<glm::mat4>& out) const {
    out.clear();
    if (!m_data) return false;
    const GameObject* mesh = nodeObject(meshNode);
    if (!mesh) return false;
    const int skinIndex = m_data->nodes[static_cast<std::size_t>(meshNode)].skin;
    if (skinIndex < 0) return false;
    const ModelSkin& skin = m_data->skins[static_cast<std::size_t>(skinIndex)];
    const glm::mat4 toMesh = mesh->transform().worldToLocalMatrix();
    out.reserve(skin.joints.size());
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const GameObject* joint = nodeObject(skin.joints[j]);
        out.push_back(joint ? toMesh * joint->transform().localToWorldMatrix() * skin.inverseBind[j] : glm::mat4(1.0f));
    }
    return true;
}

void ModelRenderer::setModel(std::string name) {
    model = std::move(name);
    if (!awakened()) return;
    for (const Handle<GameObject>& node : m_nodes) {
        GameObject* object = node.get();
        if (object && object->transform().parent() == &transform()) discard(world(), *object);
    }
    m_nodes.clear();
    m_data.reset();
    load();
}

void ModelRenderer::awake() { load(); }

void ModelRenderer::load() {
    if (model.empty()) return;
    ModelLibrary* library = world().system<ModelLibrary>();
    if (!library) {
        log::warning("model renderer \"" + gameObject().name() + "\": no model library to load \"" + model + "\" from");
        return;
    }
    m_data = library->model(model);
    if (!m_data) return;
    build();
    if (Animator* animator = gameObject().getComponentInParent<Animator>(); animator && animator->awakened())
        animator->setAvatar(Avatar::build(animator->transform()));
}

void ModelRenderer::build() {
    const ModelData& data = *m_data;
    m_nodes.assign(data.nodes.size(), {});
    // Parts of another model (a clone whose model was changed before it woke) go.
    std::vector<GameObject*> stale;
    for (Transform* child : transform().children()) {
        const ModelPart* part = child->gameObject().getComponent<ModelPart>();
        if (part && part->model != model) stale.push_back(&child->gameObject());
    }
    for (GameObject* object : stale) discard(world(), *object);
    collectParts(transform(), model, data, m_nodes);
    // Parents first, so that a node's parent object is there when it is made.
    std::vector<int> stack(data.roots.rbegin(), data.roots.rend());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const ModelNode& node = data.nodes[static_cast<std::size_t>(i)];
        if (!m_nodes[static_cast<std::size_t>(i)]) {
            GameObject* parent = node.parent >= 0 ? m_nodes[static_cast<std::size_t>(node.parent)].get() : &gameObject();
            if (!parent) parent = &gameObject();
            const std::string name = node.name.empty() ? "Node" + std::to_string(i) : node.name;
            // A template's own object of that name at that place (a bone that carries a hit box, a joint or
            // a held grenade) becomes the node, keeping what it carries; otherwise the node is made.
            GameObject* own = nullptr;
            for (Transform* child : parent->transform().children())
                if (child->gameObject().name() == name && !child->gameObject().getComponent<ModelPart>()) {
                    own = &child->gameObject();
                    break;
                }
            GameObject& made = own ? *own : world().createObject(name, parent);
            if (!own) made.setLayer(gameObject().layer());
            made.transform().setLocalPosition(node.position);
            made.transform().setLocalRotation(node.rotation);
            made.transform().setLocalScale(node.scale);
            ModelPart& part = made.addComponent<ModelPart>();
            part.model = model;
            part.node = i;
            m_nodes[static_cast<std::size_t>(i)] = made;
        }
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
    }
}

} // namespace df
