/*
 * Runs one scene's physics on Bullet: a step carries changed fields, joints and forces in,
 * advances Bullet once, writes poses back and gathers contact events, which a separate call
 * delivers to components. During the step Bullet calls back into the pair filter and dispatcher
 * here, which find bodies through the world's table by user index. With timing on, the collision
 * and solver overrides add to process-wide totals that the step reads back.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <ctime>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/BulletHeap.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsState.h"
#include "platform/physics/SphereMeshAlgorithm.h"
#include "platform/physics/WorldParts.h"

namespace ds {
namespace detail {

// Installed as the pair cache's filter, this takes the place of Bullet's own group and mask test.
// A pair refused here does not reach the dispatcher below.
bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const int i0 = o0->getUserIndex();
    const int i1 = o1->getUserIndex();
    if (i0 < 0 || i1 < 0) return true;
    const TableEntry& e0 = m_world->table[static_cast<std::size_t>(i0)];
    const TableEntry& e1 = m_world->table[static_cast<std::size_t>(i1)];
    const BodyState* b0 = e0.body != nullptr ? e0.body : (e0.collider ? e0.collider->body : nullptr);
    const BodyState* b1 = e1.body != nullptr ? e1.body : (e1.collider ? e1.collider->body : nullptr);
    const bool t0 = e0.collider != nullptr && e0.collider->placedAsTrigger;
    const bool t1 = e1.collider != nullptr && e1.collider->placedAsTrigger;
    if (b0 == nullptr && b1 == nullptr) return false;  // static against static
    if (b0 == b1) return false;                        // parts of one body
    // Trigger pairs skip this test: a kinematic body still meets a static trigger, while the same
    // body against a static solid is refused.
    if (!t0 && !t1) {
        // Solids need a dynamic side to matter.
        const bool dynamic0 = b0 != nullptr && !b0->kinematic;
        const bool dynamic1 = b1 != nullptr && !b1->kinematic;
        if (!dynamic0 && !dynamic1) return false;
    }
    return true;
}

namespace {
const BodyState* bodyOf(const WorldImpl& w, const btCollisionObject* object) {
    const int index = object->getUserIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= w.table.size()) return nullptr;
    const TableEntry& e = w.table[static_cast<std::size_t>(index)];
    return e.body != nullptr ? e.body : (e.collider != nullptr ? e.collider->body : nullptr);
}
}  // namespace

// Asked again for pairs already in the cache, so a changed joint link takes effect without
// rebuilding them. Only b0's list is searched; the exclusion holds in either argument order only
// if each body lists the other.
bool Dispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    if (!btCollisionDispatcher::needsCollision(body0, body1)) return false;
    const BodyState* b0 = bodyOf(*m_world, body0);
    const BodyState* b1 = bodyOf(*m_world, body1);
    if (b0 == nullptr || b1 == nullptr || b0 == b1) return true;
    const auto& linked = b0->jointedWithoutContact;
    return std::find(linked.begin(), linked.end(), b1) == linked.end();
}

PhysicsTimings& PhysicsTimings::current() {
    static PhysicsTimings timings;
    return timings;
}

// The clock counts the calling thread only, so both ends of an interval must be read on one
// thread.
double PhysicsTimings::now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double PhysicsTimings::clockCost() {
    // The least of many back-to-back reads: what a read costs when nothing else interferes.
    static const double cost = [] {
        double least = 1.0;
        for (int i = 0; i < 200; ++i) {
            const double a = now();
            least = std::min(least, now() - a);
        }
        return least;
    }();
    return cost;
}

// Without the clamp, an interval shorter than the usual read would take time off a running total.
double PhysicsTimings::since(double start) { return std::max(0.0, now() - start - clockCost()); }

void TimedDynamicsWorld::performDiscreteCollisionDetection() {
    PhysicsTimings& timings = PhysicsTimings::current();
    if (!timings.enabled) return btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    const double start = PhysicsTimings::now();
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    timings.collision += PhysicsTimings::since(start);
}

void TimedDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    PhysicsTimings& timings = PhysicsTimings::current();
    if (!timings.enabled) return btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    const double start = PhysicsTimings::now();
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
    timings.solver += PhysicsTimings::since(start);
}

WorldImpl::WorldImpl(PhysicsWorld& owner) : self(&owner) {
    SphereMeshAlgorithm::registerWith(dispatcher);
    // Bullet then refreshes the bounds of active objects only, which is why syncBeforeStep calls
    // updateSingleAabb for what it moves by hand.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = kSolverIterations;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Gravity counts as applied from here on, so the first sync sees no change; the next line must
    // give it to Bullet.
    appliedGravity = gravity;
    world.setGravity(toBt(appliedGravity));
    liveWorlds().push_back(this);
}

std::vector<WorldImpl*>& WorldImpl::liveWorlds() {
    static std::vector<WorldImpl*> worlds;
    return worlds;
}

WorldImpl::~WorldImpl() {
    // Components that outlive the world (objects kept across loads) find their state detached.
    for (JointState* j : joints) {
        if (j->constraint) world.removeConstraint(j->constraint.get());
        j->world = nullptr;
        j->own = j->connected = nullptr;
    }
    for (ColliderState* c : colliders) {
        // Bullet holds a raw pointer, so the object leaves the world before it is freed.
        if (c->object) world.removeCollisionObject(c->object.get());
        c->object.reset();
        c->placement = Placement::None;
        c->body = nullptr;
        c->world = nullptr;
    }
    for (BodyState* b : bodies) {
        removeFromDynamics(*this, *b);
        b->children.clear();
        b->triggers.clear();
        b->world = nullptr;
    }
    std::erase(liveWorlds(), this);
}
}  // namespace detail

using detail::PhysicsWorldAccess;
using detail::WorldImpl;

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<WorldImpl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Reset by hand, because member destruction would run only after this body, too late for the
    // release below to find the memory free.
    m_impl.reset();
    // What the world's pairs, manifolds and shapes took is free now.
    detail::BulletHeap::releaseUnused();
}

PhysicsWorld& PhysicsWorld::of(Scene& scene) {
    if (PhysicsWorld* existing = find(scene)) return *existing;
    // find() returns null both for an empty slot and for a hook of another type; this tells the
    // two apart.
    DS_ASSERT(scene.physics() == nullptr, "the scene already has a physics hook of another kind");
    auto made = std::make_unique<PhysicsWorld>();
    PhysicsWorld& world = *made;
    scene.setPhysics(std::move(made));
    return world;
}

// Every query asks for the active scene's world: an exact type check costs a pointer compare,
// where a dynamic_cast walks the hierarchy comparing type names.
PhysicsWorld* PhysicsWorld::find(const Scene& scene) {
    PhysicsHook* hook = scene.physics();
    // PhysicsWorld is final, so comparing exact types misses no derived class.
    if (hook == nullptr || typeid(*hook) != typeid(PhysicsWorld)) return nullptr;
    return static_cast<PhysicsWorld*>(hook);
}

void PhysicsWorld::simulate(float stepSeconds) {
    WorldImpl& w = *m_impl;
    detail::PhysicsTimings& timings = detail::PhysicsTimings::current();
    const bool timed = timings.enabled;
    using Clock = detail::PhysicsTimings;
    double start = 0;
    if (timed) start = Clock::now();
    detail::syncBeforeStep(w);
    detail::syncJoints(w, stepSeconds);
    detail::refreshJointLinks(w);
    // Last before Bullet, because it also records each body's velocity before the step, and
    // syncBeforeStep may still change that when a centre of mass moves.
    detail::applyPushes(w);
    double stepStart = 0;
    double inBullet = 0;
    if (timed) {
        timings.sync += Clock::since(start);
        stepStart = Clock::now();
        inBullet = timings.collision + timings.solver;
    }
    // One internal step of exactly stepSeconds: no sub-stepping, no interpolation.
    w.world.stepSimulation(stepSeconds, 0, stepSeconds);
    double backStart = 0;
    if (timed) {
        // The two timed phases inside read the clock twice more each.
        const double bullet = Clock::since(stepStart) - 4 * Clock::clockCost();
        // The growth of the two totals is this step's share: with 5 ms in Bullet, 2 ms of
        // collision and 1.5 ms of solver, 1.5 ms goes to integrate. Clock noise could make the
        // rest negative, hence the clamp.
        timings.integrate += std::max(0.0, bullet - (timings.collision + timings.solver - inBullet));
        backStart = Clock::now();
    }
    detail::writeBack(w);
    detail::gatherContacts(w);
    if (timed) {
        timings.writeBack += Clock::since(backStart);
        timings.steps += 1;
    }
    w.steps += 1;
}

void PhysicsWorld::deliverEvents() {
    WorldImpl& w = *m_impl;
    for (std::size_t i = 0; i < w.eventCount; ++i) {
        detail::PendingEvent& e = w.events[i];
        Collider* low = e.low.get();
        Collider* high = e.high.get();
        // Either collider may have been destroyed since the step that gathered this event.
        if (low == nullptr || high == nullptr || low->isDestroying() || high->isDestroying()) continue;
        if (!detail::inWorld(w, *low) || !detail::inWorld(w, *high)) continue;
        detail::deliverSide(w, *low, *high, e.kind, e.forLow);
        // The first side's handlers may have destroyed or removed either collider, so both are
        // checked again.
        if (high->isDestroying() || low->isDestroying()) continue;
        if (!detail::inWorld(w, *low) || !detail::inWorld(w, *high)) continue;
        detail::deliverSide(w, *high, *low, e.kind, e.forHigh);
    }
    // Events skipped above are dropped here too, not kept for a later call.
    w.eventCount = 0;
}

Vec3 PhysicsWorld::gravity() const { return m_impl->gravity; }

// Only stores the value; syncBeforeStep compares it with appliedGravity and passes a difference on
// to Bullet and the bodies.
void PhysicsWorld::setGravity(const Vec3& metresPerSecondSquared) { m_impl->gravity = metresPerSecondSquared; }

std::uint64_t PhysicsWorld::stepCount() const { return m_impl->steps; }
void PhysicsWorld::setRayIndexEnabled(bool enabled) { m_impl->rayIndexEnabled = enabled; }
bool PhysicsWorld::rayIndexEnabled() const { return m_impl->rayIndexEnabled; }
std::size_t PhysicsWorld::bodyCount() const { return m_impl->bodies.size(); }
std::size_t PhysicsWorld::colliderCount() const { return m_impl->colliders.size(); }

}  // namespace ds
