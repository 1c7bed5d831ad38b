// Generation-counted handles: a reference to an object or component that reads as empty once its target
// has been destroyed, even when the memory is reused.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace df {

class EngineObject;

namespace detail {

// One slot per live engine object; a slot's generation grows each time it is released, so a handle
// made for an earlier occupant never resolves to a later one. Main loop only.
class SlotTable {
public:
    struct Id {
        std::uint32_t index = 0;
        std::uint32_t generation = 0; // 0 never names a live object
    };

    static Id acquire(EngineObject* object);
    static void release(Id id);
    static EngineObject* resolve(Id id) {
        if (id.index >= s_slots.size()) return nullptr;
        const Slot& slot = s_slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    static std::uint32_t liveCount();

private:
    struct Slot {
        EngineObject* object = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0;
    };
    static inline std::vector<Slot> s_slots;
    static inline std::uint32_t s_freeHead = 0; // index + 1 of the first free slot, 0 when none
    static inline std::uint32_t s_live = 0;
};

} // namespace detail

// The base of everything a handle can name: game objects and components.
class EngineObject {
public:
    EngineObject() : m_id(detail::SlotTable::acquire(this)) {}
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
    virtual ~EngineObject() { releaseHandle(); }

    detail::SlotTable::Id handleId() const { return m_id; }
    // True once destruction has run; from then on every handle to this object reads as empty.
    bool destroyed() const { return m_id.generation == 0; }

protected:
    void releaseHandle() {
        if (m_id.generation != 0) {
            detail::SlotTable::release(m_id);
            m_id.generation = 0;
        }
    }

private:
    detail::SlotTable::Id m_id;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : m_id(target ? target->handleId() : detail::SlotTable::Id{}) {}
    Handle(T& target) : m_id(target.handleId()) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    T* get() const { return static_cast<T*>(detail::SlotTable::resolve(m_id)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { m_id = {}; }

    friend bool operator==(const Handle& a, const Handle& b) {
        return a.get() == b.get();
    }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    detail::SlotTable::Id m_id;
};

} // namespace df
