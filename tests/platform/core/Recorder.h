#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace ds::test {

/// A component that writes "name:hook" for every hook it receives, and can run an action in any
/// of them, so a test states a situation and the hook sequence it expects.
class Recorder : public Component {
    DS_COMPONENT(Recorder)
public:
    explicit Recorder(std::vector<std::string>& journal) : m_journal(&journal) {}

    std::function<void()> atCreate, atEnable, atStart, atPhysicsStep, atFrame, atLateFrame, atDestroy;

protected:
    void onCreate() override { note("onCreate", atCreate); }
    void onEnable() override { note("onEnable", atEnable); }
    void onDisable() override { note("onDisable", nullptr); }
    void onStart() override { note("onStart", atStart); }
    void onPhysicsStep() override { note("onPhysicsStep", atPhysicsStep); }
    void onFrame() override { note("onFrame", atFrame); }
    void onLateFrame() override { note("onLateFrame", atLateFrame); }
    void onDestroy() override { note("onDestroy", atDestroy); }

private:
    void note(const char* hook, const std::function<void()>& action) {
        m_journal->push_back(name() + ":" + hook);
        // A copy: the action may replace itself while it runs.
        if (!action) return;
        const std::function<void()> copy = action;
        copy();
    }
    std::vector<std::string>* m_journal;
};

}  // namespace ds::test
