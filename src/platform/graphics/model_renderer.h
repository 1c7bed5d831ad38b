// A model drawn from a file under assets/models/: the file's node tree built as child objects named as its
// nodes, so that an Animator on the object finds a skinned model's bones as it finds a primitive avatar's.
#pragma once

#include "platform/engine/handle.h"
#include "platform/engine/schema.h"
#include "platform/engine/world.h"
#include "platform/graphics/model_library.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace df {

// Marks an object a model renderer built for one of its file's nodes; clones carry it, so a cloned model
// (a pool's, a ragdoll's) draws from its own copies of the nodes rather than building them again.
class ModelPart : public Component {
    DF_TYPE(ModelPart)

public:
    static void describe(TypeBuilder<ModelPart>& type);

    std::string model; // the model it was built for: another model's parts are not reused
    int node = -1;     // index of the file's node
};

// Disabled: not drawn. When its object wakes it loads the model through the world's ModelLibrary and puts
// the file's top nodes under its object (each node an object with its local translation, rotation and
// scale, its children under it), reusing the nodes a clone brought along and taking over an object of the
// node's name already at the node's place (a template's bone with its colliders), which keeps what it
// carries and takes the file's local transform. A model that does not load is
// reported once by the library and draws nothing. Put it before an Animator on the same object; an Animator
// on the object or above it that woke first is given the bones again.
class ModelRenderer : public Behaviour {
    DF_TYPE(ModelRenderer)

public:
    static void describe(TypeBuilder<ModelRenderer>& type);

    std::string model;       // asset kind "model": models/<model>.glb or .gltf
    bool castShadows = true;
    glm::vec4 color{1.0f};   // multiplied into every material's base colour

    // Null before waking and when the model did not load.
    const std::shared_ptr<const ModelData>& data() const { return m_data; }
    // The object standing for a node; null when it is gone or the model is not built.
    GameObject* nodeObject(int node) const;
    // The skinning matrices of the mesh on `meshNode` (one a joint of its skin: the joint's world matrix
    // times its inverse bind matrix, relative to the mesh node's object); false when that node has no skin
    // or its object is gone. A joint whose object is gone stays at its bind pose.
    bool jointMatrices(int meshNode, std::vector<glm::mat4>& out) const;

    // Names another model: once awake, the old one's nodes are taken out of the tree (so an avatar built
    // now cannot find them) and destroyed, and the new one's built.
    void setModel(std::string name);

    void awake() override;

private:
    void load();
    void build();

    std::shared_ptr<const ModelData> m_data;
    std::vector<Handle<GameObject>> m_nodes;
};

} // namespace df
