#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiNavigation.h"
#include "platform/ui/UiSystem.h"

namespace app::test {

/// Works the menus the way a player with arrow keys or a d-pad does: `press` presses one
/// direction and runs the frames that take it in (keys, or a pad through SDL).
struct MenuWalk {
    ds::Engine& engine;
    ds::UiSystem& ui;
    std::function<void(ds::NavDirection)> press;

    static constexpr ds::NavDirection kDirections[] = {ds::NavDirection::Up, ds::NavDirection::Down,
                                                       ds::NavDirection::Left, ds::NavDirection::Right};

    /// The shown object named `name`, else nullptr.
    ds::SceneObject* shown(std::string_view name) const {
        for (ds::SceneObject* object : engine.allObjects()) {
            if (object->name() == name && object->activeInHierarchy() && !object->isDestroying()) return object;
        }
        return nullptr;
    }

    /// The names of the controls focus can land on now.
    std::set<std::string> focusable() const {
        std::set<std::string> names;
        for (ds::Selectable* control : engine.findObjectsOfType<ds::Selectable>()) {
            if (control->navigable && ui.isReachable(engine, *control)) names.insert(control->object().name());
        }
        return names;
    }

    /// The names of the controls focus can land on now that lie on the shown panel `panel`.
    std::set<std::string> focusableIn(std::string_view panel) const {
        std::set<std::string> names;
        const ds::SceneObject* root = shown(panel);
        for (ds::Selectable* control : engine.findObjectsOfType<ds::Selectable>()) {
            if (!control->navigable || !ui.isReachable(engine, *control)) continue;
            for (const ds::SceneObject* o = &control->object(); o != nullptr; o = o->parent()) {
                if (o == root) names.insert(control->object().name());
            }
        }
        return names;
    }

    std::string focusName() const {
        const ds::Selectable* focus = ui.navigationFocus();
        return focus != nullptr ? focus->object().name() : std::string("(nothing)");
    }

    /// Moves focus onto the shown control `name` with presses alone: finds the shortest way
    /// there by trying the four directions from each control reached, then presses it from where
    /// focus was. False when no way leads there.
    bool focusOn(std::string_view name) {
        const ds::SceneObject* target = shown(name);
        if (target == nullptr) return false;
        if (ui.navigationFocus() == nullptr) press(ds::NavDirection::Down);  // shows where focus starts
        ds::Selectable* start = ui.navigationFocus();
        if (start == nullptr) return false;
        struct Step {
            ds::Ref<ds::Selectable> control;
            int from = -1;
            ds::NavDirection direction = ds::NavDirection::Down;
        };
        std::vector<Step> steps{{ds::Ref<ds::Selectable>(*start)}};
        constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        std::size_t found = &start->object() == target ? 0 : kNone;
        for (std::size_t next = 0; next < steps.size() && found == kNone; ++next) {
            for (const auto direction : kDirections) {
                ds::Selectable* from = steps[next].control.get();
                if (from == nullptr) break;
                ui.setNavigationFocus(from);
                press(direction);
                ds::Selectable* to = ui.navigationFocus();
                if (to == nullptr || std::any_of(steps.begin(), steps.end(), [to](const Step& s) { return s.control.get() == to; })) {
                    continue;
                }
                steps.push_back({ds::Ref<ds::Selectable>(*to), static_cast<int>(next), direction});
                if (&to->object() == target) {
                    found = steps.size() - 1;
                    break;
                }
            }
        }
        if (found == kNone) return false;
        std::vector<ds::NavDirection> path;
        for (int i = static_cast<int>(found); steps[static_cast<std::size_t>(i)].from >= 0; i = steps[static_cast<std::size_t>(i)].from) {
            path.insert(path.begin(), steps[static_cast<std::size_t>(i)].direction);
        }
        ui.setNavigationFocus(start);
        for (const ds::NavDirection direction : path) press(direction);
        const ds::Selectable* focus = ui.navigationFocus();
        return focus != nullptr && &focus->object() == target;
    }

    /// Every control focus reaches from where it starts, moving in the four directions.
    std::set<std::string> reachable() {
        ui.setNavigationFocus(nullptr);
        press(ds::NavDirection::Down);
        std::set<std::string> seen;
        std::vector<ds::Ref<ds::Selectable>> todo;
        if (ds::Selectable* first = ui.navigationFocus()) {
            todo.emplace_back(*first);
            seen.insert(first->object().name());
        }
        while (!todo.empty()) {
            ds::Selectable* from = todo.back().get();
            todo.pop_back();
            if (from == nullptr) continue;
            for (const auto direction : kDirections) {
                ui.setNavigationFocus(from);
                press(direction);
                ds::Selectable* to = ui.navigationFocus();
                if (to != nullptr && seen.insert(to->object().name()).second) todo.emplace_back(*to);
            }
        }
        ui.setNavigationFocus(nullptr);
        return seen;
    }
};

}  // namespace app::test
