/*
 * Decides when a car has really crossed the finish line and what follows from it. A trigger entry
 * from behind is remembered, and the matching exit on the far side becomes a crossing, handled
 * separately for the player and for rivals. A race crossing first writes the result row, then
 * stores the time, because the place is worked out from the times stored before it. The player's
 * crossing also saves unlocks and asks for the end screen. Cars are stopped two seconds later by
 * routines, and the frame update runs the finish camera and watches the rivals' finished flags.
 */
#include "track/CarFinishLine.h"

#include <algorithm>

#include <fmt/format.h>

#include "ai/AiCarContrtoller.h"
#include "ai/CourseFollower.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/BodyPause.h"
#include "platform/vehicle/EngineSound.h"
#include "save/SavedKeys.h"
#include "track/RaceReport.h"
#include "track/RaceTexts.h"
#include "services/Ads_Manager.h"
#include "track/Checking_CAR.h"
#include "track/RaceCourse.h"

namespace game {

DS_DEFINE_COMPONENT(CarFinishLine, ds::Component)

void CarFinishLine::describe(ds::TypeBuilder<CarFinishLine>& t) {
    // Exposes the number of stored times, not the list itself.
    t.property("carFinishingTimes",
               [](const CarFinishLine& f) { return static_cast<std::int32_t>(f.carFinishingTimes.size()); })
        .field("isRaceFinished", &CarFinishLine::isRaceFinished)
        .field("isGameFinished", &CarFinishLine::isGameFinished)
        .field("isEntered", &CarFinishLine::isEntered)
        .field("mapIndex", &CarFinishLine::mapIndex)
        .field("levelIndex", &CarFinishLine::levelIndex)
        .field("finishCamera", &CarFinishLine::finishCamera)
        .field("admanager", &CarFinishLine::admanager)
        .field("isAI_Level", &CarFinishLine::isAI_Level)
        .field("coinReward", &CarFinishLine::coinReward)
        .field("creditReward", &CarFinishLine::creditReward)
        .field("carPosition", &CarFinishLine::carPosition)
        .operation("EndOfLevel", &CarFinishLine::EndOfLevel)
        .operation("MapFinished", &CarFinishLine::MapFinished);
}

// Tells which levels of a map are ranked races: levels 2 and 5 on maps 0 to 2, and level 0 on map
// 1 as well. For other maps the answer is false.
bool CarFinishLine::isRaceLevel(std::int32_t map, std::int32_t level) {
    switch (map) {
        case 0: return level == 2 || level == 5;
        case 1: return level == 0 || level == 2 || level == 5;
        case 2: return level == 2 || level == 5;
        default: return false;
    }
}

void CarFinishLine::onStart() { admanager = engine().findObjectOfType<Ads_Manager>(); }

// Takes the level to open, not the one just finished: after level 5 of map 0 it is called with 6
// and writes 0LEVEL6 and 0LevelID. The flush follows both writes, so they are saved together.
void CarFinishLine::EndOfLevel(std::int32_t map, std::int32_t level) {
    ds::PrefStore& store = ds::prefs(engine());
    store.setInt(fmt::format("{}LEVEL{}", map, level), 3);
    store.setInt(fmt::format("{}LevelID", map), level);
    store.flush();
}

// Despite the parameter's name this is a map index, and the caller passes the map after the one
// just finished.
void CarFinishLine::MapFinished(std::int32_t levelIndexOfMap) {
    ds::prefs(engine()).setInt(fmt::format("MAP{}", levelIndexOfMap), 3);
    ds::prefs(engine()).flush();
}

// Returns the first entry of that name, the player's or a rival's, or null when there is none. The
// pointer leads into the list, so it must not be kept across a call that adds a time.
const float* CarFinishLine::finishingTime(const std::string& carName) const {
    for (const auto& [name, time] : carFinishingTimes) {
        if (name == carName) return &time;
    }
    return nullptr;
}

// Finds the player by stored index, because the name may be the same as a rival's. The range check
// covers a list that has been replaced by a shorter one.
const float* CarFinishLine::playerTime() const {
    if (m_playerEntry < 0 || static_cast<std::size_t>(m_playerEntry) >= carFinishingTimes.size()) return nullptr;
    return &carFinishingTimes[static_cast<std::size_t>(m_playerEntry)].second;
}

// Worked out from the stored times on each call, with 0 meaning that the player has no entry yet.
// Use this for the player's place, as carPosition is overwritten by each car that crosses later.
std::int32_t CarFinishLine::playerPosition() const {
    return m_playerEntry >= 0 ? positionOfEntry(static_cast<std::size_t>(m_playerEntry)) : 0;
}

// Skips the player's entry, so a player who shares a rival's name neither hides that rival's time
// nor passes for it.
const float* CarFinishLine::rivalTime(const std::string& carName) const {
    for (std::size_t i = 0; i < carFinishingTimes.size(); ++i) {
        if (static_cast<std::int32_t>(i) != m_playerEntry && carFinishingTimes[i].first == carName) {
            return &carFinishingTimes[i].second;
        }
    }
    return nullptr;
}

std::int32_t CarFinishLine::rankedCount() const {
    return static_cast<std::int32_t>(
        std::count_if(carFinishingTimes.begin(), carFinishingTimes.end(), [](const auto& e) { return e.second != 0.0f; }));
}

// The index must lie within the list. With times 50, 60, 60 and 0, the entries get places 1, 2, 3
// and 4: the second 60 ranks behind the first, and the zero time comes after the three ranked
// ones.
std::int32_t CarFinishLine::positionOfEntry(std::size_t index) const {
    const float time = carFinishingTimes[index].second;
    if (time == 0.0f) return rankedCount() + 1;
    // Times only; among equal times the earlier entry ranks first, as a stable sort leaves them.
    std::int32_t place = 1;
    for (std::size_t i = 0; i < carFinishingTimes.size(); ++i) {
        const float other = carFinishingTimes[i].second;
        if (other == 0.0f || i == index) continue;
        if (other < time || (other == time && i < index)) ++place;
    }
    return place;
}

// A name that is unknown, or has nothing but zero times, gets the place after the last ranked car.
std::int32_t CarFinishLine::GetCarPosition(const std::string& carName) const {
    for (std::size_t i = 0; i < carFinishingTimes.size(); ++i) {
        if (carFinishingTimes[i].first == carName && carFinishingTimes[i].second != 0.0f) return positionOfEntry(i);
    }
    return rankedCount() + 1;
}

// Keeps the first time of each car and ignores later ones. The player is recognised by having an
// index already, rivals by name, so two rivals of the same name would share one time.
void CarFinishLine::record(const std::string& carName, float time, bool isPlayer) {
    if (isPlayer) {
        if (m_playerEntry >= 0) return;
        // Read before the append, so the current size is the index the new entry will have.
        m_playerEntry = static_cast<std::int32_t>(carFinishingTimes.size());
    } else if (rivalTime(carName) != nullptr) {
        return;
    }
    carFinishingTimes.emplace_back(carName, time);
}

// Turns a place counted from 1 into a row counted from 0. A rival without a row, or one that would
// land on the player's, is dropped, while the player is moved to the last row: fourth place with
// two rows goes to index 1 and still reads 4.
void CarFinishLine::writeRow(std::int32_t position, const std::string& name, const std::string& time,
                             std::int32_t coins, std::int32_t credits, bool paid, bool isPlayer) {
    RaceReport* manager = RaceReport::current.get(engine());
    if (manager == nullptr) return;
    const auto rows = static_cast<std::int32_t>(manager->raceRowCount());
    std::int32_t index = position - 1;
    if (isPlayer) {
        if (index >= rows) index = rows - 1;
        m_playerRow = index;
    } else if (index >= rows || index == m_playerRow) {
        return;
    }
    // With no rows at all the player's index was moved to -1, so there is nothing to write.
    if (index < 0) return;
    const std::string positionText = std::to_string(position);
    manager->writeRaceRow(positionText, name, time, coins, credits, index, paid);
}

// Must run before the car's time is recorded. Writes the crossing car's row and, for a player in
// first or second place, provisional rows for the rivals still driving, which their real crossings
// overwrite later.
void CarFinishLine::DisplayPositionAndTime(const std::string& carName, const std::string& time, bool isPlayer,
                                           const ds::SceneObject* rival) {
    RaceReport* manager = RaceReport::current.get(engine());
    // The crossing car has no time yet: its place is its order of arrival.
    const std::int32_t p = rankedCount() + 1;
    carPosition = p;
    const float clock = manager != nullptr ? manager->raceClock() : 0.0f;

    // The other cars that have not finished get a place and an estimated time behind the player.
    const auto estimateRest = [&](std::int32_t firstPosition, std::int32_t coins, std::int32_t credits) {
        if (manager == nullptr) return;
        std::int32_t k = firstPosition;
        for (const ds::Ref<ds::SceneObject>& car : manager->rivalCars()) {
            const ds::SceneObject* object = car.get();
            // A rival with a stored time has its real row already and must not get an estimate.
            if (object == nullptr || object == rival || rivalTime(object->name()) != nullptr) continue;
            // The gap depends on the place being filled: 3 s for second, 5 s for third, 10 s from
            // fourth on. If the player wins at 60 s, the rest are shown at 63, 65 and 70 s.
            const float behind = k == 2 ? 3.0f : (k == 3 ? 5.0f : 10.0f);
            writeRow(k, object->name(), RaceTexts::clock(clock + behind), coins, credits, false, false);
            ++k;
        }
    };

    if (isPlayer && p == 1) {
        writeRow(p, carName, time, 4000, 100, true, true);
        estimateRest(2, 300, 20);
        return;
    }
    // The ordinary row, marked unpaid. A player in second or third place has it overwritten just
    // below with the paid amounts; from fourth place on it stays as it is.
    writeRow(p, carName, time, 300, 20, false, isPlayer);
    if (!isPlayer) return;
    if (p == 2) {
        writeRow(2, carName, time, 2000, 50, true, true);
        estimateRest(3, 100, 10);
    } else if (p == 3) {
        writeRow(3, carName, time, 1000, 0, true, true);
    }
}

// Uses the line's local space, where positive z is ahead of it, so the line's forward axis must
// point in the driving direction. A car exactly on the line is not past it yet.
bool CarFinishLine::pastTheLine(const ds::Collider& other) const {
    return transform().inverseTransformPoint(other.transform().position()).z > 0.0f;
}

// Adds the route to the test of position: the car must have driven the course as far as the
// finish. With no course above this object, or an empty one, the position alone decides.
bool CarFinishLine::drivenToLine(ds::Collider& other) const {
    const RaceCourse* course = object().getComponentInParent<RaceCourse>();
    if (course == nullptr || course->course().empty()) return true;
    return course->hasDrivenToFinish(RaceCourse::carOf(other));
}

void CarFinishLine::onTriggerEnter(ds::Collider& other) {
    const bool isCar = other.compareTag("CAR_TRIGGER") || other.compareTag("AI_TRIGGER");
    // Cars that enter from ahead are not remembered, so their exit cannot count as a crossing.
    if (isCar && !pastTheLine(other)) m_approaching.emplace_back(other);
    if (!other.compareTag("CAR_TRIGGER")) return;
    // The engine falls silent only for a car that is about to finish.
    if (!drivenToLine(other)) return;
    RaceReport* manager = RaceReport::current.get(engine());
    ds::SceneObject* car = manager != nullptr ? manager->playerCar().get() : nullptr;
    if (car == nullptr) return;
    if (auto* sound = car->getComponentInChildren<ds::EngineSound>(true)) sound->setEnabled(false);
}

void CarFinishLine::onTriggerExit(ds::Collider& other) {
    const auto approached = std::find_if(m_approaching.begin(), m_approaching.end(),
                                         [&](const ds::Ref<ds::Collider>& ref) { return ref.get() == &other; });
    // Evaluated before the erase below, which invalidates the iterator it relies on.
    const bool crossed = approached != m_approaching.end() && pastTheLine(other) && drivenToLine(other);
    // Removed whether or not the car crossed, so one that backed out has to enter from behind
    // again.
    if (approached != m_approaching.end()) m_approaching.erase(approached);
    // A collider destroyed inside the trigger leaves an empty reference that no exit would match,
    // so it is cleared here.
    std::erase_if(m_approaching, [](const ds::Ref<ds::Collider>& ref) { return !ref; });
    if (!crossed) return;
    if (other.compareTag("CAR_TRIGGER")) {
        // An interstitial only once the player's race is over, on the way to the end screen:
        // never over a race that is still running because some other car crossed.
        if (playerCrossed()) {
            if (Ads_Manager* ads = admanager.get()) ads->ShowInterstitial_Ad();
        }
    } else if (other.compareTag("AI_TRIGGER")) {
        rivalCrossed(RaceCourse::carOf(other));
    }
}

// Returns whether this crossing ended the player's race, which is what the caller needs to know
// before asking for an ad. It is false when the level had already ended, and nothing is changed
// then.
bool CarFinishLine::playerCrossed() {
    RaceReport* manager = RaceReport::current.get(engine());
    // The level has had its end (completed, or failed when a time trial ran out): a failed level
    // stays failed until it is raced again, and no later crossing unlocks or pays anything.
    if (manager != nullptr && manager->endScreenAsked()) return false;
    const std::string player = ds::prefs(engine()).getString(SavedKeys::kUserName);
    // A crossing that fails the level opens nothing.
    const bool failing = manager != nullptr && !manager->levelPassed();
    // Opens the next level unless the objectives were missed. Level 5 also marks the following
    // map.
    const auto unlock = [this, failing] {
        if (failing) return;
        EndOfLevel(mapIndex, levelIndex + 1);
        if (levelIndex == 5) MapFinished(mapIndex + 1);
    };
    if (isAI_Level) {
        if (isRaceLevel(mapIndex, levelIndex) && manager != nullptr) {
            // Makes onFrame switch to the finish camera and report the race as over from the next
            // update on.
            isGameFinished = true;
            const float t = manager->raceClock();
            // A car is ranked once: a second pass of the line (a lap later) changes no row.
            if (playerTime() == nullptr) {
                // Shown first and recorded second. The place is the number of stored times plus
                // one, so the other order would put a winner in second place.
                DisplayPositionAndTime(player, RaceTexts::clock(t), true);
                record(player, t, true);
            }
            isRaceFinished = true;
        }
        // Computed again because a rival may have overwritten carPosition since. Without a player
        // entry, on a level that is not a ranked race, the place follows the rivals already
        // stored.
        carPosition = m_playerEntry >= 0 ? positionOfEntry(static_cast<std::size_t>(m_playerEntry)) : rankedCount() + 1;
        if (carPosition == 1) unlock();
    } else {
        unlock();
    }
    m_playerCrossed = true;
    startRoutine(DelayToStopPlayerCar());
    if (manager == nullptr) return true;
    manager->showEndScreen();
    return true;
}

// Marks the car as finished, which makes onFrame stop it, and clears it off the racing line. This
// happens on each crossing; the row and the time are written on the first one alone.
void CarFinishLine::rivalCrossed(ds::SceneObject& car) {
    RaceReport* manager = RaceReport::current.get(engine());
    const float t = manager != nullptr ? manager->raceClock() : 0.0f;
    if (auto* flag = car.getComponentInChildren<Checking_CAR>(true)) flag->finished = true;
    // Off the racing line in the 2 s before it stops, so it blocks no one there.
    if (auto* controller = car.getComponent<Torvane::AiCarContrtoller>()) {
        if (ds::SceneObject* target = controller->TargetTransform.get()) {
            if (auto* follower = target->getComponent<Torvane::CourseFollower>()) follower->pullOff();
        }
    }
    if (rivalTime(car.name()) != nullptr) return;
    DisplayPositionAndTime(car.name(), RaceTexts::clock(t), false, &car);
    record(car.name(), t, false);
}

void CarFinishLine::onFrame() {
    RaceReport* manager = RaceReport::current.get(engine());
    if (manager == nullptr) return;
    if (isGameFinished) {
        // Called again on each frame after the finish, so it has to bear repeated calls.
        manager->playerRaceOver();
        if (ds::Camera* camera = finishCamera.get()) {
            camera->object().setActive(true);
            if (ds::SceneObject* car = manager->playerCar().get()) {
                // Aimed anew each frame, because the car keeps moving for the two seconds before
                // it is stopped.
                camera->transform().lookAt(car->transform().position());
            }
        }
    }
    if (isAI_Level) {
        // Kept parallel to the list of rivals, so that an index means the same car in both.
        m_flags.resize(manager->rivalCars().size());
        for (std::size_t i = 0; i < manager->rivalCars().size(); ++i) {
            const ds::SceneObject* car = manager->rivalCars()[i].get();
            // The search down the car is made once per car, not every frame.
            Flag& known = m_flags[i];
            // Searches again when this place in the list holds a different car or the remembered
            // flag no longer exists.
            if (known.car.get() != car || !known.flag) {
                known.car = manager->rivalCars()[i];
                known.flag = car != nullptr ? car->getComponentInChildren<Checking_CAR>() : nullptr;
            }
            const Checking_CAR* flag = known.flag.get();
            if (flag != nullptr && flag->finished) startRoutine(DelayToStopAICars(static_cast<std::int32_t>(i)));
        }
    }
}

// Takes an index and looks the car up after the wait, since the list may have shrunk or the car
// may be gone by then. Stopping sets fixed states, so running it again for a stopped car changes
// nothing.
ds::Routine CarFinishLine::DelayToStopAICars(std::int32_t index) {
    co_await ds::WaitSeconds{2.0};
    RaceReport* manager = RaceReport::current.get(engine());
    if (manager == nullptr || index < 0 || static_cast<std::size_t>(index) >= manager->rivalCars().size()) co_return;
    ds::SceneObject* car = manager->rivalCars()[static_cast<std::size_t>(index)].get();
    if (car == nullptr) co_return;
    if (auto* body = car->getComponent<ds::RigidBody>()) body->isKinematic = true;
    if (auto* controller = car->getComponent<Torvane::AiCarContrtoller>()) controller->setEnabled(false);
}

// The player's car is fetched after the two seconds, not before, so a car removed in the meantime
// is simply skipped. It is halted through its pause component, where a rival is made kinematic.
ds::Routine CarFinishLine::DelayToStopPlayerCar() {
    co_await ds::WaitSeconds{2.0};
    RaceReport* manager = RaceReport::current.get(engine());
    ds::SceneObject* car = manager != nullptr ? manager->playerCar().get() : nullptr;
    if (car == nullptr) co_return;
    if (auto* pause = car->getComponent<ds::BodyPause>()) pause->Pause();
}

}  // namespace game
