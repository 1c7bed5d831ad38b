// The slot table behind handles.
#include "platform/engine/handle.h"

namespace df::detail {

SlotTable::Id SlotTable::acquire(EngineObject* object) {
    std::uint32_t index;
    if (s_freeHead != 0) {
        index = s_freeHead - 1;
        s_freeHead = s_slots[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(s_slots.size());
        s_slots.emplace_back();
    }
    Slot& slot = s_slots[index];
    slot.object = object;
    ++s_live;
    return Id{index, slot.generation};
}

void SlotTable::release(Id id) {
    if (id.index >= s_slots.size() || s_slots[id.index].generation != id.generation) return;
    Slot& slot = s_slots[id.index];
    slot.object = nullptr;
    // Generation 0 is reserved for "no object"; skip it when the counter wraps.
    if (++slot.generation == 0) slot.generation = 1;
    slot.nextFree = s_freeHead;
    s_freeHead = id.index + 1;
    --s_live;
}

std::uint32_t SlotTable::liveCount() { return s_live; }

} // namespace df::detail
