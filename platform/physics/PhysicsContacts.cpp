// This step's contact pairs against the last step's, the collision records, and the delivery of
// the events to the components.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/WorldParts.h"

namespace ds::detail {

// Resets a record for reuse; its contact list keeps its capacity, so steady contact traffic
// allocates nothing.
void resetCollision(Collision& c) {
    c.collider = {};
    c.rigidbody = {};
    c.thisCollider = {};
    c.contacts.clear();
    c.relativeVelocity = Vec3(0.0f);
    c.impulse = Vec3(0.0f);
}

// Fills both sides' records in one walk over all manifolds, since one pair's points may be spread
// over several. If no point matches, the contacts stay empty and the impulse and velocity stay
// zero.
void fillCollision(WorldImpl& w, const ContactPair& pair, Collision& forLow, Collision& forHigh) {
    resetCollision(forLow);
    resetCollision(forHigh);
    // Each record is seen from its receiver: collider is the other side and thisCollider its own.
    // The rigidbody stays empty when the other side has no body.
    forLow.collider = pair.high->owner;
    forLow.thisCollider = pair.low->owner;
    forHigh.collider = pair.low->owner;
    forHigh.thisCollider = pair.high->owner;
    if (pair.high->body) forLow.rigidbody = pair.high->body->owner;
    if (pair.low->body) forHigh.rigidbody = pair.low->body->owner;
    const int manifolds = w.dispatcher.getNumManifolds();
    bool first = true;
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = w.dispatcher.getManifoldByIndexInternal(m);
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            const ColliderState* a = colliderFor(w, manifold->getBody0(), point.m_index0);
            const ColliderState* b = colliderFor(w, manifold->getBody1(), point.m_index1);
            // Bullet's normal points from B toward A; for the low side it must point toward low.
            btVector3 normal;
            // Which collider Bullet calls A is unrelated to low and high, so the normal is flipped
            // when low is B. Points of other pairs in the same manifold are skipped.
            if (a == pair.low && b == pair.high) normal = point.m_normalWorldOnB;
            else if (a == pair.high && b == pair.low) normal = -point.m_normalWorldOnB;
            else continue;
            if (point.getDistance() > kContactOffset) continue;
            const btVector3 at = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5);
            forLow.contacts.push_back(ContactPoint{fromBt(at), fromBt(normal), point.getDistance()});
            forHigh.contacts.push_back(ContactPoint{fromBt(at), -fromBt(normal), point.getDistance()});
            // Impulses add as vectors: two points of 3 along +y give low (0, 6, 0), and high gets
            // the opposite after the loop.
            forLow.impulse += fromBt(normal * point.getAppliedImpulse());
            if (first) {
                auto velocityAt = [&](const ColliderState* c) {
                    if (c->body == nullptr) return btVector3(0, 0, 0);
                    const BodyState& moving = *c->body;
                    // Linear velocity plus spin times arm: a preStepW of (0, 0, 2) at an arm of
                    // (1, 0, 0) adds (0, 2, 0). The stored preStep values are used instead of the
                    // body's present velocities, which the solver changes.
                    return moving.preStepV + moving.preStepW.cross(at - moving.body->getCenterOfMassPosition());
                };
                // Other minus self, taken at the first accepted point only. If low moves at (0,
                // -5, 0) onto a still high, low receives (0, 5, 0) and high (0, -5, 0).
                forLow.relativeVelocity = fromBt(velocityAt(pair.high) - velocityAt(pair.low));
                first = false;
            }
        }
    }
    forHigh.impulse = -forLow.impulse;
    forHigh.relativeVelocity = -forLow.relativeVelocity;
}

// World bounds of a placed collider.
bool colliderBounds(const ColliderState& c, btVector3& lo, btVector3& hi) {
    if (c.placement == Placement::Standalone && c.object) {
        c.shape->getAabb(c.object->getWorldTransform(), lo, hi);
        return true;
    }
    if (c.placement == Placement::Compound && c.body != nullptr && c.childIndex >= 0) {
        // The compound is kept even when the body collides with a bare child shape, so the child's
        // transform can be read from it in either case.
        const btTransform world = c.body->body->getWorldTransform() * c.body->compound->getChildTransform(c.childIndex);
        c.shape->getAabb(world, lo, hi);
        return true;
    }
    return false;
}

// Turns the dispatcher's manifolds into a sorted list of unique pairs, then compares it with the
// previous call's list to queue enter and exit events. Both lists must be in the same order for
// that comparison.
void gatherContacts(WorldImpl& w) {
    w.current.clear();
    const int manifolds = w.dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = w.dispatcher.getManifoldByIndexInternal(m);
        ColliderState* lastA = nullptr;
        ColliderState* lastB = nullptr;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            ColliderState* a = colliderFor(w, manifold->getBody0(), point.m_index0);
            ColliderState* b = colliderFor(w, manifold->getBody1(), point.m_index1);
            if (a == nullptr || b == nullptr || a == b) continue;
            const bool trigger = a->placedAsTrigger || b->placedAsTrigger;
            // A trigger pair needs real touch or overlap (distance 0 or less), while a solid pair
            // already counts within the contact offset.
            if (point.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
            // Successive points often belong to the same pair, so this cheap test drops repeats
            // early; sortUnique removes the rest. The last pair is remembered before the swap, in
            // the manifold's own order.
            if (a == lastA && b == lastB) continue;
            lastA = a;
            lastB = b;
            // Putting the lower order first makes (5, 2) and (2, 5) the same pair.
            if (b->order < a->order) std::swap(a, b);
            w.current.push_back(ContactPair{a->order, b->order, a, b, trigger});
        }
    }
    auto sortUnique = [&] {
        std::sort(w.current.begin(), w.current.end());
        w.current.erase(std::unique(w.current.begin(), w.current.end(),
                                    [](const ContactPair& x, const ContactPair& y) { return x.samePair(y); }),
                        w.current.end());
    };
    sortUnique();
    // Bullet drops a compound child's contact when rounding lifts it off by a hair (its bounds
    // are tested exactly); a solid pair stays touching while their bounds, grown by the contact
    // offset, still meet, so resting contacts never flicker.
    const std::size_t found = w.current.size();
    for (const ContactPair& pair : w.previous) {
        if (pair.trigger) continue;
        // Only the first `found` entries are sorted; pairs carried over are appended behind them
        // and must stay out of the search. The iterators are taken afresh each time because
        // push_back may reallocate.
        if (std::binary_search(w.current.begin(), w.current.begin() + static_cast<std::ptrdiff_t>(found), pair)) continue;
        btVector3 lo0, hi0, lo1, hi1;
        // A collider that is no longer placed has no bounds, so its pair is dropped. The pointers
        // are followed here, so w.previous must not keep a pair whose collider state is gone.
        if (!colliderBounds(*pair.low, lo0, hi0) || !colliderBounds(*pair.high, lo1, hi1)) continue;
        const btVector3 grow(kContactOffset, kContactOffset, kContactOffset);
        // Only one box is grown, so the gap allowed on each axis is one contact offset, not two.
        if (TestAabbAgainstAabb2(lo0 - grow, hi0 + grow, lo1, hi1)) w.current.push_back(pair);
    }
    if (w.current.size() != found) sortUnique();

    // Events of earlier steps stay in the list as spare records (see resetCollision).
    w.eventCount = 0;
    auto add = [&](PendingEvent::Kind kind, const ContactPair& pair) {
        // eventCount, not events.size(), tells how many events are valid. Records are filled for
        // CollisionEnter only; with other kinds they may still hold an older event's data.
        if (w.eventCount == w.events.size()) w.events.emplace_back();
        PendingEvent& e = w.events[w.eventCount++];
        e.kind = kind;
        e.low = pair.low->owner;
        e.high = pair.high->owner;
        if (kind == PendingEvent::Kind::CollisionEnter) fillCollision(w, pair, e.forLow, e.forHigh);
    };
    std::size_t i = 0;
    std::size_t k = 0;
    // A merge of two sorted lists. With trigger pairs A < B < C, previous {A, C} and current {B,
    // C} give an exit for A, an enter for B and nothing for C.
    while (i < w.current.size() || k < w.previous.size()) {
        if (k == w.previous.size() || (i < w.current.size() && w.current[i] < w.previous[k])) {
            const ContactPair& pair = w.current[i++];
            add(pair.trigger ? PendingEvent::Kind::TriggerEnter : PendingEvent::Kind::CollisionEnter, pair);
        } else if (i == w.current.size() || w.previous[k] < w.current[i]) {
            const ContactPair& pair = w.previous[k++];
            // Solid pairs that end are passed over without an event.
            if (pair.trigger) add(PendingEvent::Kind::TriggerExit, pair);
        } else {
            ++i;
            ++k;
        }
    }
    // Done last because the merge reads w.previous. Swapping keeps both buffers' capacity for the
    // next call.
    w.previous.swap(w.current);
}

bool inWorld(const WorldImpl& w, const Collider& c) {
    const auto& state = PhysicsWorldAccess::state(c);
    return state && state->world == &w && state->placement != Placement::None;
}

void deliverTo(SceneObject& object, PendingEvent::Kind kind, Collider& other, const Collision& record) {
    // A hook may change the component list, so the size is read again on each pass and the element
    // is fetched by index instead of through an iterator.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component& component = *object.components()[i];
        // Tested just before each call, so a component disabled by an earlier hook in this loop
        // gets nothing.
        if (!component.isActiveAndEnabled()) continue;
        switch (kind) {
        case PendingEvent::Kind::TriggerEnter: HookDispatch::triggerEnter(component, other); break;
        case PendingEvent::Kind::TriggerExit: HookDispatch::triggerExit(component, other); break;
        case PendingEvent::Kind::CollisionEnter: HookDispatch::collisionEnter(component, record); break;
        }
    }
}

void deliverSide(WorldImpl& w, Collider& self, Collider& other, PendingEvent::Kind kind, const Collision& record) {
    const ColliderState* state = PhysicsWorldAccess::state(self).get();
    // Looked up before the first delivery, because the hooks run there may change the collider's
    // state.
    SceneObject* bodyObject = state && state->body ? &state->body->owner->object() : nullptr;
    deliverTo(self.object(), kind, other, record);
    // A collider on the body's own object has already been served, so this prevents a second call.
    // Both colliders are checked again because the first hooks may have taken either out of the
    // world.
    if (bodyObject != nullptr && bodyObject != &self.object() && inWorld(w, self) && inWorld(w, other)) {
        deliverTo(*bodyObject, kind, other, record);
    }
}


}  // namespace ds::detail
