// Timed routines on C++20 coroutines: a behaviour's member function returning Routine awaits a scaled
// wait, a real wait, the next frame or the next physics step, and resumes on the main loop.
#pragma once

#include <coroutine>
#include <cstdint>
#include <vector>

namespace df {

class Component;
class World;

namespace detail {

enum class WaitKind : std::uint8_t { None, Scaled, Real, Frame, Physics };

// The scheduler's record of one running routine.
struct RoutineNode {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    RoutineNode* prevOfOwner = nullptr; // the owner's routines form a list, for ending them together
    RoutineNode* nextOfOwner = nullptr;
    double wakeAt = 0.0;                // scaled or real seconds, by kind
    std::uint64_t waitedAt = 0;         // frame or physics step in which the wait began
    WaitKind kind = WaitKind::None;
    bool running = false;               // inside resume(): ending must wait until it suspends
    bool ended = false;
};

class RoutineScheduler;

} // namespace detail

// The return type of a routine. Created suspended; Behaviour::startRoutine runs it.
class Routine {
public:
    struct promise_type {
        detail::RoutineNode* node = nullptr;
        detail::RoutineScheduler* scheduler = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

private:
    friend class Behaviour;
    explicit Routine(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    std::coroutine_handle<promise_type> release() {
        auto h = m_handle;
        m_handle = {};
        return h;
    }

    std::coroutine_handle<promise_type> m_handle;
};

namespace detail {

// The awaiter behind every wait: it records the condition and suspends.
struct WaitAwaiter {
    WaitKind kind;
    double seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(World& world) : m_world(&world) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    void start(Component& owner, std::coroutine_handle<Routine::promise_type> handle);
    void stopAll(Component& owner);
    // Resumes, in start order, the routines waiting for a physics step begun before `step`.
    void resumePhysics(std::uint64_t step);
    // Resumes, in start order, the frame, scaled and real waits that are over.
    void resumeFrame(std::uint64_t frame, double time, double unscaledTime);

    void beginWait(RoutineNode& node, WaitKind kind, double seconds);
    std::size_t liveCount() const { return m_live; }

private:
    template <class Ready>
    void resumeWhere(Ready ready);
    void resume(RoutineNode& node);
    void end(RoutineNode& node);
    void compact();

    std::vector<RoutineNode*> m_nodes; // start order; ended nodes are dropped by compact()
    World* m_world;
    std::size_t m_live = 0;
    std::size_t m_ended = 0;
    int m_depth = 0; // nested resumes in progress; compaction waits for the outermost
};

} // namespace detail

// Waits in scaled game time: frozen under a time scale of 0.0000001.
inline detail::WaitAwaiter waitSeconds(double seconds) { return {detail::WaitKind::Scaled, seconds}; }
// Waits in real time, whatever the time scale.
inline detail::WaitAwaiter waitRealSeconds(double seconds) { return {detail::WaitKind::Real, seconds}; }
// Resumes in the routine step of the next frame.
inline detail::WaitAwaiter nextFrame() { return {detail::WaitKind::Frame, 0.0}; }
// Resumes in the next physics step, after the components' physics steps and before the world's.
inline detail::WaitAwaiter nextPhysicsStep() { return {detail::WaitKind::Physics, 0.0}; }

} // namespace df
