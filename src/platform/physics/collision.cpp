// The other side of a contact, as objects.
#include "platform/physics/collision.h"

#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"

namespace df {

GameObject& Collision::gameObject() const { return collider->gameObject(); }
Transform& Collision::transform() const { return collider->transform(); }

} // namespace df
