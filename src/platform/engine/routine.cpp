// The routine scheduler: start order, waits, resumption, and ending with the owner.
#include "platform/engine/routine.h"

#include "platform/engine/component.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

#include <algorithm>
#include <exception>

namespace df {

// Rethrows to learn the type, logs, and lets nothing escape. The coroutine then reaches its final
// suspend point, so resume() sees handle.done() and ends the routine as if it had returned.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        log::error("routine ended by an unknown exception");
    }
}

namespace detail {

// The node and scheduler are set by start() before the first resume; the suspended start of
// Routine keeps a body from reaching a wait earlier.
void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    auto& promise = h.promise();
    promise.scheduler->beginWait(*promise.node, kind, seconds);
}

RoutineScheduler::~RoutineScheduler() {
    for (RoutineNode* node : m_nodes) {
        // An ended node's frame was already destroyed by end(), so only the node itself is left to
        // free.
        if (!node->ended && node->handle) node->handle.destroy();
        delete node;
    }
}

void RoutineScheduler::start(Component& owner, std::coroutine_handle<Routine::promise_type> handle) {
    auto* node = new RoutineNode;
    node->handle = handle;
    node->owner = &owner;
    // Pushed at the head, so an owner's list runs newest first, while m_nodes keeps the start
    // order that resumption follows.
    node->nextOfOwner = owner.m_routines;
    if (owner.m_routines) owner.m_routines->prevOfOwner = node;
    owner.m_routines = node;
    handle.promise().node = node;
    handle.promise().scheduler = this;
    m_nodes.push_back(node);
    ++m_live;
    // Runs the body up to its first wait at once. The raised depth keeps a pass begun inside it
    // from compacting m_nodes.
    ++m_depth;
    resume(*node);
    --m_depth;
}

void RoutineScheduler::beginWait(RoutineNode& node, WaitKind kind, double seconds) {
    const Time& time = m_world->time();
    // Notes the current frame or step as well as the wake time: the passes want a later one, so
    // even a wait of 0 seconds lasts until the next frame. At time 10, a scaled wait of 2 wakes at
    // 12.
    node.kind = kind;
    switch (kind) {
    case WaitKind::Physics: node.waitedAt = time.fixedStepCount(); break;
    case WaitKind::Scaled: node.wakeAt = time.time() + seconds; node.waitedAt = time.frameCount(); break;
    case WaitKind::Real: node.wakeAt = time.unscaledTime() + seconds; node.waitedAt = time.frameCount(); break;
    default: node.waitedAt = time.frameCount(); break;
    }
}

void RoutineScheduler::resume(RoutineNode& node) {
    node.kind = WaitKind::None;
    node.running = true;
    node.handle.resume();
    node.running = false;
    // Ended while it ran (it deactivated its own object, say), or ran to its end.
    if (node.ended || node.handle.done()) {
        // Here the flag was only end()'s request; left set, it would make end() return at once and
        // leak the coroutine frame.
        node.ended = false;
        end(node);
    }
}

// Destroys the coroutine and unlinks it from its owner, but leaves the node in m_nodes for
// compact(), because a pass may be walking that vector by index.
void RoutineScheduler::end(RoutineNode& node) {
    if (node.ended) return;
    if (node.running) {
        node.ended = true; // resume() finishes the job once the coroutine suspends
        return;
    }
    node.ended = true;
    node.handle.destroy();
    node.handle = {};
    Component* owner = node.owner;
    if (node.prevOfOwner) node.prevOfOwner->nextOfOwner = node.nextOfOwner;
    else owner->m_routines = node.nextOfOwner;
    if (node.nextOfOwner) node.nextOfOwner->prevOfOwner = node.prevOfOwner;
    node.prevOfOwner = node.nextOfOwner = nullptr;
    --m_live;
    ++m_ended;
}

void RoutineScheduler::stopAll(Component& owner) {
    RoutineNode* node = owner.m_routines;
    while (node) {
        // Read first, because end() clears the links of a node it finishes.
        RoutineNode* next = node->nextOfOwner;
        end(*node);
        node = next;
    }
}

template <class Ready>
void RoutineScheduler::resumeWhere(Ready ready) {
    ++m_depth;
    // Routines started during this pass already ran to their first wait; they are not looked at again.
    const std::size_t count = m_nodes.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineNode& node = *m_nodes[i];
        if (!node.ended && ready(node)) resume(node);
    }
    --m_depth;
    // Compacting deletes nodes and shifts indices, so it waits until no outer pass is still using
    // them.
    if (m_depth == 0 && m_ended > 0) compact();
}

void RoutineScheduler::resumePhysics(std::uint64_t step) {
    if (m_live == 0) return;
    resumeWhere([step](const RoutineNode& n) { return n.kind == WaitKind::Physics && n.waitedAt < step; });
}

void RoutineScheduler::resumeFrame(std::uint64_t frame, double time, double unscaledTime) {
    if (m_live == 0) {
        // With nothing live no pass runs, so nodes that ended since the last one are freed here.
        if (m_ended > 0 && m_depth == 0) compact();
        return;
    }
    // A microsecond of slack keeps a 2 s wait in 0.02 s frames from ending a frame late through rounding.
    constexpr double kSlack = 1e-6;
    resumeWhere([=](const RoutineNode& n) {
        if (n.waitedAt >= frame) return false;
        switch (n.kind) {
        case WaitKind::Frame: return true;
        case WaitKind::Scaled: return time + kSlack >= n.wakeAt;
        case WaitKind::Real: return unscaledTime + kSlack >= n.wakeAt;
        default: return false;
        }
    });
}

void RoutineScheduler::compact() {
    // A partition keeps the ended pointers intact behind `dead` for deletion, which std::remove_if
    // would not promise; the stable form keeps start order.
    auto dead = std::stable_partition(m_nodes.begin(), m_nodes.end(), [](RoutineNode* n) { return !n->ended; });
    for (auto it = dead; it != m_nodes.end(); ++it) delete *it;
    m_nodes.erase(dead, m_nodes.end());
    m_ended = 0;
}

} // namespace detail
} // namespace df
