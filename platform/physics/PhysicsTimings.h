#pragma once

#include <cstdint>

namespace ds::detail {

/// Where physics time goes, for the benchmarks: off unless a benchmark turns it on, so a race
/// reads no clock for it. Seconds of this thread's CPU time summed over every step and query
/// since the last reset: the machine's other load does not count, as it would in wall time.
struct PhysicsTimings {
    bool enabled = false;
    double sync = 0;        // our bookkeeping before a step: fields, poses, structure, joints
    double collision = 0;   // Bullet's broadphase and contact generation
    double solver = 0;      // Bullet's constraint solver
    double integrate = 0;   // the rest of Bullet's step: motion prediction, islands, integration
    double writeBack = 0;   // our bookkeeping after a step: poses into transforms, contact events
    double rays = 0;        // ray and overlap queries made by game code
    std::uint64_t rayCount = 0;
    std::uint64_t steps = 0;
    void reset() { *this = PhysicsTimings{enabled}; }
    static PhysicsTimings& current();

    /// This thread's CPU time in seconds. Reading it is a system call, far dearer than reading
    /// the wall clock; clockCost() is what one read adds to an interval, for subtracting.
    static double now();
    static double clockCost();
    /// Seconds since `start` (a now()), less one read's cost, never below zero.
    static double since(double start);
};

}  // namespace ds::detail
