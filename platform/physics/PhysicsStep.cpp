// Before a step: changed fields and poses into Bullet; after it: poses back into the transforms.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/WorldParts.h"

namespace ds::detail {

// Field and pose changes made since the last step, and the structure they imply.
void syncBeforeStep(WorldImpl& w) {
    if (w.gravity != w.appliedGravity) {
        w.appliedGravity = w.gravity;
        w.world.setGravity(toBt(w.appliedGravity));
        for (BodyState* b : w.bodies) applyGravityFlag(w, *b);
    }
    for (ColliderState* c : w.colliders) {
        if (w.structureDirty) break;
        const Collider& collider = *c->owner;
        if (collider.isTrigger != c->placedAsTrigger && c->placement != Placement::None) {
            w.structureDirty = true;
        } else if (!c->built || !collider.hasShape(c->builtSpec)) {
            w.structureDirty = true;
        } else if (const Transform& t = collider.object().transform(); t.changeCount() != c->scaleSeen) {
            // Static scenery never moves, so its scale is read once, not every step.
            if (t.lossyScale() != c->builtScale) {
                w.structureDirty = true;
            } else {
                c->scaleSeen = t.changeCount();
            }
        }
    }
    refreshStructure(w);

    for (BodyState* b : w.bodies) {
        applyBodyFields(w, *b);
        const RigidBody& rb = *b->owner;
        const SceneObject& object = rb.object();
        const Pose pose = worldPoseOf(object);
        bool moved = pose != b->synced;
        Vec3 position = pose.position;
        Quat rotation = pose.rotation;
        const bool swept = b->kinematic && (b->movePosition || b->moveRotation);
        if (b->movePosition) {
            position = *b->movePosition;
            moved = true;
        }
        if (b->moveRotation) {
            rotation = glm::normalize(*b->moveRotation);
            moved = true;
        }
        // Children placed relative to the body (a child object moved by hand).
        bool childMoved = false;
        for (ColliderState* c : b->children) {
            const btTransform local = localInBody(*c, object);
            if (!(local == c->childLocal)) {
                c->childLocal = local;
                childMoved = true;
            }
        }
        const Vec3 com = pose.scale * rb.centerOfMass;
        const bool comMoved = com != b->comScaled;
        if (comMoved) {
            // The body's material keeps its motion: the new centre moves with v + ω × Δ.
            const btVector3 delta = toBt(rotation * (com - b->comScaled));
            const btVector3 v = b->body->getLinearVelocity() + b->body->getAngularVelocity().cross(delta);
            b->comScaled = com;
            b->body->setLinearVelocity(v);
            b->comSerial += 1;
        }
        if (comMoved || childMoved) {
            const int count = static_cast<int>(b->children.size());
            for (int i = 0; i < count; ++i) {
                const ColliderState* c = b->children[static_cast<std::size_t>(i)];
                b->compound->updateChildTransform(i, comFrame(*b, c->childLocal), i == count - 1);
            }
            // A lone child moved off the centre (or back onto it) changes the shape to collide with.
            if (btCollisionShape* shape = collisionShapeFor(*b); shape != b->body->getCollisionShape()) {
                useShape(w, *b, shape);
            }
            if (childMoved) {
                recomputeInertia(*b);
                applyMassProps(*b);
            }
        }
        if (moved || comMoved) {
            const btTransform t = bodyTransformFor(*b, position, rotation);
            b->body->setWorldTransform(t);
            // A kinematic body moved by movePosition / moveRotation sweeps: Bullet derives its
            // velocity from the last pose to this one, and it pushes what is in the way. Set
            // by its transform it jumps like a dynamic one; a sweep would give it the jump's
            // speed for a step, and a car placed on the grid would fling its jointed wheels.
            if (!swept) b->body->setInterpolationWorldTransform(t);
            b->body->updateInertiaTensor();
            w.world.updateSingleAabb(b->body.get());
            b->synced = Pose{position, rotation, pose.scale};
        }
    }

    for (ColliderState* c : w.colliders) {
        if (c->placement != Placement::Standalone) continue;
        const Transform& t = c->owner->object().transform();
        if (t.changeCount() == c->poseSeen) continue;
        c->poseSeen = t.changeCount();
        const Pose pose = worldPoseOf(c->owner->object());
        if (pose == c->pose) continue;
        c->pose = pose;
        c->object->setWorldTransform(
            toBt(c->owner->object().transform().transformPoint(c->builtSpec.center), pose.rotation));
        w.world.updateSingleAabb(c->object.get());
        w.rayIndex.invalidate();
    }
}

void applyPushes(WorldImpl& w) {
    for (BodyState* b : w.bodies) {
        if (!b->kinematic) {
            if (!b->deltaV.isZero()) b->body->setLinearVelocity(b->body->getLinearVelocity() + b->deltaV);
            if (!b->deltaW.isZero()) b->body->setAngularVelocity(b->body->getAngularVelocity() + b->deltaW);
        }
        b->deltaV.setZero();
        b->deltaW.setZero();
        b->preStepV = b->body->getLinearVelocity();
        b->preStepW = b->body->getAngularVelocity();
    }
}

void writeBack(WorldImpl& w) {
    if (w.writeOrderDirty) {
        w.writeOrder = w.bodies;
        for (BodyState* b : w.writeOrder) b->depth = depthOf(b->owner->object());
        std::stable_sort(w.writeOrder.begin(), w.writeOrder.end(),
                         [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
        w.writeOrderDirty = false;
    }
    for (BodyState* b : w.writeOrder) {
        Transform& t = b->owner->object().transform();
        if (b->kinematic) {
            // A kinematic body is where its transform (or its move) put it; writing the pose
            // back would only add rounding.
            if (b->movePosition && b->moveRotation) {
                t.setPositionAndRotation(*b->movePosition, glm::normalize(*b->moveRotation));
            } else if (b->movePosition) {
                t.setPosition(*b->movePosition);
            } else if (b->moveRotation) {
                t.setRotation(glm::normalize(*b->moveRotation));
            }
        } else {
            const btTransform& bt = b->body->getWorldTransform();
            const Quat rotation = fromBt(bt.getRotation());
            t.setPositionAndRotation(fromBt(bt.getOrigin()) - rotation * b->comScaled, rotation);
        }
        b->movePosition.reset();
        b->moveRotation.reset();
    }
    for (BodyState* b : w.writeOrder) b->synced = worldPoseOf(b->owner->object());
    // Triggers that ride on bodies follow them now, so the next step sees them in place.
    for (BodyState* b : w.bodies) {
        for (ColliderState* c : b->triggers) {
            const Pose pose = worldPoseOf(c->owner->object());
            if (pose == c->pose) continue;
            c->pose = pose;
            c->object->setWorldTransform(
                toBt(c->owner->object().transform().transformPoint(c->builtSpec.center), pose.rotation));
        }
    }
}

}  // namespace ds::detail
