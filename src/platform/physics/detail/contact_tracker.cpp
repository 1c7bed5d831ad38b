// Touching pairs from Bullet's manifolds, compared step to step.
#include "platform/physics/detail/contact_tracker.h"

#include "platform/engine/game_object.h"
#include "platform/physics/detail/bullet_math.h"
#include "platform/physics/detail/object_tag.h"
#include "platform/physics/detail/pair_ignores.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <tuple>

namespace df::detail {

namespace {

struct Found {
    std::uint64_t low, high;
    Collider* a;
    Collider* b;
    bool trigger;
    std::vector<ContactPoint> contacts;
};

// What a contact event takes from one of Bullet's manifold points.
struct Point {
    btVector3 onA, onB, normalOnB;
    float distance;
    int index0, index1;

    static Point of(const btManifoldPoint& p) {
        return {p.getPositionWorldOnA(), p.getPositionWorldOnB(), p.m_normalWorldOnB, p.getDistance(), p.m_index0,
                p.m_index1};
    }
};

bool keyLess(std::uint64_t l1, std::uint64_t h1, std::uint64_t l2, std::uint64_t h2) {
    return std::tie(l1, h1) < std::tie(l2, h2);
}

} // namespace

void ContactTracker::update(btDispatcher& dispatcher, const LayerCollisionMatrix& layers, float contactOffset,
                            const VelocityOf& velocityOf) {
    m_lastContacts.clear();
    std::vector<Found> found;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0) continue;
        const btCollisionObject& o0 = *manifold->getBody0();
        const btCollisionObject& o1 = *manifold->getBody1();
        // Bullet found these points before the step moved anything; measured again where the bodies ended,
        // a contact counts in the step that made it, with the velocities the bodies met at. Nothing that
        // rests moved.
        // A pair the solver pushed apart in this step touched in it, even when the bodies have parted again
        // by now (a bounce that began a little ahead of the surfaces meeting) or slid so far along that
        // Bullet drops the point as it measures again (a fast, small body landing flat): those points count
        // as they were.
        // Most pairs rest, so every step keeps a few of these: the little a contact needs, not Bullet's points.
        // A trigger volume pushes nothing, so the same goes for every point it had: a body sliding through a
        // volume moves its points sideways out of Bullet's reach within the step, and would never be seen
        // inside it.
        const int flags = tagOf(o0).flags | tagOf(o1).flags;
        const bool triggerPair = (flags & kFlagTrigger) != 0;
        Point pushed[4];
        int pushedCount = 0;
        for (int j = 0; j < manifold->getNumContacts() && pushedCount < 4; ++j) {
            const btManifoldPoint& p = manifold->getContactPoint(j);
            if (p.getAppliedImpulse() > 0.0f || (triggerPair && p.getDistance() < contactOffset))
                pushed[pushedCount++] = Point::of(p);
        }
        if (o0.isActive() || o1.isActive())
            manifold->refreshContactPoints(o0.getWorldTransform(), o1.getWorldTransform());
        bool near = false;
        for (int j = 0; j < manifold->getNumContacts() && !near; ++j)
            near = manifold->getContactPoint(j).getDistance() < contactOffset;
        const bool usePushed = !near && pushedCount > 0;
        const int points = usePushed ? pushedCount : manifold->getNumContacts();
        for (int j = 0; j < points; ++j) {
            const Point p = usePushed ? pushed[j] : Point::of(manifold->getContactPoint(j));
            if (!usePushed && p.distance >= contactOffset) continue;
            Collider* c0 = colliderAt(o0, p.index0);
            Collider* c1 = colliderAt(o1, p.index1);
            if (!c0 || !c1 || c0 == c1 || collisionIgnored(*c0, *c1)) continue;
            // Layers are paired per body; a body whose colliders sit on several layers is sorted out here.
            if (layers.ignores(c0->gameObject().layer(), c1->gameObject().layer())) continue;
            const bool trigger = c0->isTrigger || c1->isTrigger;
            if (!trigger && (flags & kFlagDynamic) == 0) continue;

            const bool flip = c1->creationIndex() < c0->creationIndex();
            Collider* a = flip ? c1 : c0;
            Collider* b = flip ? c0 : c1;
            // Bullet's normal points from body 1 to body 0; a's contacts want it from b to a.
            const glm::vec3 normal = toGlm(p.normalOnB) * (flip ? -1.0f : 1.0f);
            const glm::vec3 point = toGlm((p.onA + p.onB) * 0.5f);
            m_lastContacts.push_back({point, normal});

            Found* entry = nullptr;
            for (auto it = found.rbegin(); it != found.rend() && it - found.rbegin() < 4; ++it) {
                if (it->a == a && it->b == b) {
                    entry = &*it;
                    break;
                }
            }
            if (!entry) {
                found.push_back({a->creationIndex(), b->creationIndex(), a, b, trigger, {}});
                entry = &found.back();
            }
            if (!trigger) entry->contacts.push_back({point, normal, p.distance, a, b});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& x, const Found& y) { return keyLess(x.low, x.high, y.low, y.high); });
    // One entry per pair: a pair met through several manifolds (compound children) gathers its points.
    std::vector<Found> merged;
    for (auto& f : found) {
        if (!merged.empty() && merged.back().low == f.low && merged.back().high == f.high) {
            auto& into = merged.back().contacts;
            into.insert(into.end(), f.contacts.begin(), f.contacts.end());
        } else {
            merged.push_back(std::move(f));
        }
    }

    std::vector<Pair> now;
    now.reserve(merged.size());
    std::vector<PairEvent> enters;
    std::size_t old = 0;
    auto exit = [&](const Pair& p) {
        m_events.push_back(
            {p.trigger ? PairEvent::Kind::TriggerExit : PairEvent::Kind::CollisionExit, p.a, p.b, {}, {}});
    };
    for (auto& f : merged) {
        while (old < m_touching.size() && keyLess(m_touching[old].low, m_touching[old].high, f.low, f.high)) {
            exit(m_touching[old++]);
        }
        const bool known = old < m_touching.size() && m_touching[old].low == f.low && m_touching[old].high == f.high;
        if (known && m_touching[old].trigger != f.trigger) exit(m_touching[old]); // switched kind while touching
        if (!known || m_touching[old].trigger != f.trigger) {
            PairEvent e{f.trigger ? PairEvent::Kind::TriggerEnter : PairEvent::Kind::CollisionEnter, f.a, f.b, {}, {}};
            if (!f.trigger) {
                e.contacts = std::move(f.contacts);
                e.relativeVelocity = velocityOf(*f.b) - velocityOf(*f.a);
            }
            enters.push_back(std::move(e));
        }
        if (known) ++old;
        now.push_back({f.low, f.high, f.a, f.b, f.trigger});
    }
    while (old < m_touching.size()) exit(m_touching[old++]);
    for (auto& e : enters) m_events.push_back(std::move(e));
    m_touching = std::move(now);
}

void ContactTracker::forget(const Collider& collider) {
    const std::uint64_t index = collider.creationIndex();
    std::erase_if(m_touching, [&](const Pair& p) {
        if (p.low != index && p.high != index) return false;
        m_events.push_back(
            {p.trigger ? PairEvent::Kind::TriggerExit : PairEvent::Kind::CollisionExit, p.a, p.b, {}, {}});
        return true;
    });
}

std::vector<PairEvent> ContactTracker::takeEvents() {
    std::vector<PairEvent> events;
    events.swap(m_events);
    return events;
}

} // namespace df::detail
