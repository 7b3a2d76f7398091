// GameManager: the rows of the end screens.
#include "race/GameManager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "garage/CoinsManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "race/GameManagerHelpers.h"
#include "race/LevelFail_Objective.h"
#include "race/Level_Objective_AI.h"
#include "race/Level_Objective_Rewards.h"
#include "track/RaceTexts.h"

namespace game {

using namespace manager;

// --- Result rows --------------------------------------------------------------------------------

void GameManager::EnableObjectiveBySelectedMap() {
    // Adds result rows step by step: a line below makes at most one row per call, so this must run
    // repeatedly until the limits are reached. With only level_1Objectives active on map 0, three
    // calls give three rows. The row order matters only as an index, which the row writers use
    // later.
    switch (storedMap(*this)) {
        case 0:
            EnableObjectives(level_1Objectives.get(), 3);
            EnableObjectives(level_2Objectives.get(), 1);
            EnableObjectives(level_3Objectives.get(), 1);
            EnableObjectives(level_4Objectives.get(), 1);
            EnableObjectives(level_5Objectives.get(), 1);
            // On map 0, track 2 gets two race rows and track 5 gets three; the limits differ per
            // map.
            EnableAIObjectivesForTrack(2, 2);
            EnableAIObjectivesForTrack(5, 3);
            break;
        case 1:
            EnableObjectives(level_2Objectives.get(), 1);
            EnableAIObjectivesForTrack(0, 3);
            EnableAIObjectivesForTrack(2, 3);
            EnableAIObjectivesForTrack(5, 4);
            EnableObjectives(level_3Objectives.get(), 1, level_6Objectives.get(), 1);
            EnableObjectives(level_5Objectives.get(), 1, level_2Objectives.get(), 1);
            break;
        case 2:
            EnableObjectives(level_1Objectives.get(), 1, level_3Objectives.get(), 1);
            EnableObjectives(level_2Objectives.get(), 1, level_3Objectives.get(), 1);
            EnableObjectives(level_2Objectives.get(), 1, level_6Objectives.get(), 1);
            // With objects 2, 5 and 6 active, the first call makes one row from the pair above and
            // a second one here. The next call finds the pairs full at 2 and makes the third row
            // here, and after that all the limits hold.
            EnableObjectives(level_2Objectives.get(), 1, level_6Objectives.get(), 1, level_5Objectives.get(), 1);
            EnableObjectives(level_5Objectives.get(), 1, level_2Objectives.get(), 1);
            EnableAIObjectivesForTrack(2, 4);
            EnableAIObjectivesForTrack(5, 4);
            break;
        default:
            break;
    }
}

void GameManager::EnableObjectives(ds::SceneObject* objectives, std::int32_t count) {
    // The limit is compared with instantiateCount, the total for the race, and not with a count
    // for this objective. An objective object that is missing from the scene counts as inactive
    // and makes no row.
    if (activeInHierarchy(objectives) && instantiateCount < count) InstantiateObjectiveResult();
}

void GameManager::EnableObjectives(ds::SceneObject* objectives1, std::int32_t count1, ds::SceneObject* objectives2,
                                   std::int32_t count2) {
    // Both objects must be active, and the limit is the sum of the two counts. A single-objective
    // line that has already made a row therefore leaves only the rest to be made here.
    if (activeInHierarchy(objectives1) && activeInHierarchy(objectives2) && instantiateCount < count1 + count2) {
        InstantiateObjectiveResult();
    }
}

void GameManager::EnableObjectives(ds::SceneObject* objectives1, std::int32_t count1, ds::SceneObject* objectives2,
                                   std::int32_t count2, ds::SceneObject* objectives3, std::int32_t count3) {
    if (activeInHierarchy(objectives1) && activeInHierarchy(objectives2) && activeInHierarchy(objectives3) &&
        instantiateCount < count1 + count2 + count3) {
        InstantiateObjectiveResult();
    }
}

void GameManager::EnableAIObjectivesForTrack(std::int32_t trackIndex, std::int32_t count) {
    // Race rows need the stored track to match as well as the active object, since
    // level_7Objectives serves several tracks with different row counts.
    if (activeInHierarchy(level_7Objectives.get()) && storedTrack(*this) == trackIndex && instantiateCount < count) {
        AI_InstantiateObjectiveResult();
    }
}

namespace {
/// A row made from its template under the holder, its component kept in the row list.
template <class Row>
void instantiateRow(ds::Engine& engine, const ds::TemplateRef& source, ds::SceneObject* holder,
                    std::vector<ds::Ref<Row>>& rows) {
    // The template is dereferenced unchecked, so callers must test it first.
    ds::SceneObject& row = engine.instantiate(*source.target);
    row.setParent(holder, true);
    // The entry is added even when the new object holds no such component. List indexes thus keep
    // matching the order in which rows were made, and a writer simply gets a null row.
    rows.emplace_back(row.getComponentInChildren<Row>(true));
}

/// Row `index` of a result list; nullptr (with a warning when the list is too short) if none.
template <class Row>
Row* rowToWrite(const std::vector<ds::Ref<Row>>& rows, std::int32_t index, std::string_view kind) {
    // The sign is tested before the cast, as a negative index would become a huge unsigned number.
    // An index past the end only logs a warning, so a scene with too few rows still gets the
    // others written.
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
        ds::Log::warning("GameManager: no {} row {} to write", kind, index);
        return nullptr;
    }
    return rows[static_cast<std::size_t>(index)].get();
}
}  // namespace

void GameManager::InstantiateObjectiveResult() {
    // Counted before the template is checked: without a template the limit is still reached, and
    // the repeated calls come to rest instead of trying again.
    ++instantiateCount;
    if (!levelObjectiveReward) return;
    instantiateRow(engine(), levelObjectiveReward, levelObjectiveHolder.get(), LC_ObjectivesList);
    instantiateFailRow();
}

// Shares instantiateCount and the holder with the objective rows but fills LC_AI_List, so race
// rows have their own indexes starting at 0.
void GameManager::AI_InstantiateObjectiveResult() {
    ++instantiateCount;
    if (!levelComplete_AIPrefab) return;
    instantiateRow(engine(), levelComplete_AIPrefab, levelObjectiveHolder.get(), LC_AI_List);
    instantiateFailRow();
}

// Runs after either kind of completion row, so the failure list gains one row for each of them,
// whichever list the completion row went to.
void GameManager::instantiateFailRow() {
    if (levelFailObjectivePrefab) instantiateRow(engine(), levelFailObjectivePrefab, levelFailObjectiveHolder.get(), LF_ObjectivesList);
}

void GameManager::SetLevelObjectives(std::string levelObjectiveText, std::string levelObjectiveValue,
                                     std::int32_t coinReward, std::int32_t creditReward, std::int32_t index,
                                     bool addRewards) {
    Level_Objective_Rewards* row = rowToWrite(LC_ObjectivesList, index, "objective");
    // Leaving here also skips the payment: a reward is paid only together with a row that exists.
    if (row == nullptr) return;

    setText(row->levelObjectText, std::move(levelObjectiveText));
    setText(row->levelObjectivePlayerValue, std::move(levelObjectiveValue));
    setText(row->coinRewardText, std::to_string(coinReward));
    setText(row->creditRewardText, std::to_string(creditReward));
    if (!addRewards) return;
    // On this track the player's time stands among CPU times, so the paid row, which is the
    // player's, is marked green. Only its name and value change colour, not the reward labels.
    if (storedMap(*this) == 0 && storedTrack(*this) == 0) {
        if (ds::Text* l = row->levelObjectText.get()) l->color = kRowGreen;
        if (ds::Text* l = row->levelObjectivePlayerValue.get()) l->color = kRowGreen;
    }
    payRow(false, index, coinReward, creditReward);
}

void GameManager::AI_SetLevelObjectives(std::string position, std::string playerName, std::string timerValue,
                                        std::int32_t coinReward, std::int32_t creditReward, std::int32_t index,
                                        bool addRewards) {
    Level_Objective_AI* row = rowToWrite(LC_AI_List, index, "race");
    if (row == nullptr) return;
    setText(row->position, std::move(position));
    setText(row->playerName, std::move(playerName));
    setText(row->timerText, std::move(timerValue));
    setText(row->coinRewardText, std::to_string(coinReward));
    setText(row->creditRewardText, std::to_string(creditReward));
    if (!addRewards) return;
    // The race counterpart of the green mark in SetLevelObjectives: on map 0's track 5 the paid
    // row stands out among the rivals' rows.
    if (storedMap(*this) == 0 && storedTrack(*this) == 5) {
        for (const ds::Ref<ds::Text>* label : {&row->position, &row->playerName, &row->timerText}) {
            if (ds::Text* l = label->get()) l->color = kRowGreen;
        }
    }
    payRow(true, index, coinReward, creditReward);
}

// The row is recorded even when there is no wallet, so paidRows() tells which rows were due to
// pay, not what the balances gained.
void GameManager::payRow(bool raceRow, std::int32_t index, std::int32_t coinReward, std::int32_t creditReward) {
    // Coins first, then credits, each through the wallet so its labels and the store follow.
    m_paidRows.push_back(PaidRow{raceRow, index});
    if (CoinsManager* wallet = coinManager.get()) {
        // A penalty (third place pays less than the objective's amount) takes what there is,
        // never more: no balance goes below 0.
        const auto floored = [](std::int32_t amount, std::int32_t balance) {
            // With a change of -300, a balance of 100 gives max(-300, -100) = -100, while a
            // balance of 400 gives the full -300. The inner max treats a negative balance as 0, so
            // a penalty cannot turn into a gain. Amounts of 0 or more pass unchanged.
            return amount < 0 ? std::max(amount, -std::max(balance, 0)) : amount;
        };
        wallet->SetMoney(floored(coinReward, wallet->totalCoins));
        wallet->SetCredit(floored(creditReward, wallet->totalCredits));
    }
}

// Failure rows carry no reward, so this writes two labels and never reaches payRow.
void GameManager::SetLevelFAilObjectives(std::string levelObjectiveText, std::string levelObjectiveValue,
                                         std::int32_t index) {
    LevelFail_Objective* row = rowToWrite(LF_ObjectivesList, index, "failure");
    if (row == nullptr) return;
    setText(row->levelFailObjectText, std::move(levelObjectiveText));
    setText(row->levelFailObjectivePlayerValue, std::move(levelObjectiveValue));
}

void GameManager::SetCheckMarkImageSprite(ds::Image* checkMarkImage, bool isPassed) {
    if (checkMarkImage != nullptr) checkMarkImage->sprite = isPassed ? tickSprite : crossSprite;
}

// Writes and pays the rows of the stored map and track. The indexes used here must fit the number
// of rows EnableObjectiveBySelectedMap made for the same track. Tracks missing from the switches,
// such as 2 and 5, have race rows instead, which come in through writeRaceRow.
void GameManager::writeCompletionRows() {
    const int map = storedMap(*this);
    const int track = storedTrack(*this);
    // One clock string serves both the race label and the row, so the two cannot disagree.
    const auto trial = [this](int index) {
        const std::string clock = RaceTexts::clock(timeTrialTime);
        setText(timeTrailText, clock);
        SetLevelObjectives("TIME TRAIL", clock, coinsLevel_2_Reward, CreditsLevel_2_Reward, index, true);
    };
    const auto obstacles = [this](int index) {
        SetLevelObjectives("AVOID OBSTACLE", RaceTexts::count(totalObstacleCount, targetObstacles),
                           coinsLevel_3_Reward, CreditsLevel_3_Reward, index, true);
    };
    // The amounts are parameters because map 2's track 4 pays a different pair from the other
    // destroy tracks.
    const auto destroyed = [this](int index, std::int32_t coins, std::int32_t credits) {
        SetLevelObjectives("DESTROY", RaceTexts::count(destroyCount, targetDestroy), coins, credits, index, true);
    };
    const auto speed = [this](int index) {
        SetLevelObjectives("TOP SPEED", RaceTexts::speedRow(topSpeedValue), coinsLevel_6_Reward,
                           CreditsLevel_6_Reward, index, true);
    };
    const std::int32_t c1 = coinsLevel_1_Reward;
    const std::int32_t r1 = CreditsLevel_1_Reward;
    // The amounts are shown in either case; `paid` decides whether they also reach the wallet, so
    // CPU rows can show what their place is worth.
    const auto timeRow = [this](const char* name, float seconds, std::int32_t coins, std::int32_t credits, int index,
                                bool paid) {
        const std::string clock = RaceTexts::clock(seconds);
        setText(bestTimeText, clock);
        SetLevelObjectives(name, clock, coins, credits, index, paid);
    };

    if (map == 0) {
        switch (track) {
            case 0:
                // The three place flags are tested separately, so at most one may be set: two
                // would write the same rows twice and pay twice. With none set the rows keep their
                // template texts. For c1 = 2000 and r1 = 100, first place pays 3000 coins and 150
                // credits.
                if (isPlayerFirst) {
                    timeRow("1st YOUR TIME", bestTime, c1 + 1000, r1 + 50, 0, true);
                    timeRow("2nd BEST TIME", CPU_bestTime, c1 + 500, r1 + 20, 1, false);
                    timeRow("3rd BEST TIME", CPU_bestTime2, c1, r1, 2, false);
                }
                // The player's time moves to row 1 and CPU_bestTime goes above it. With the same
                // base of 2000 and 100, this pays 2500 coins and 120 credits.
                if (isPlayerSecond) {
                    timeRow("1st BEST TIME", CPU_bestTime, c1 + 1000, r1 + 50, 0, false);
                    timeRow("2nd YOUR TIME", bestTime, c1 + 500, r1 + 20, 1, true);
                    timeRow("3rd BEST TIME", CPU_bestTime2, c1, r1, 2, false);
                }
                if (isPlayerThird) {
                    timeRow("1st BEST TIME", CPU_bestTime, c1 + 1000, r1 + 50, 0, false);
                    timeRow("2nd BEST TIME", CPU_bestTime2, c1 + 500, r1 + 20, 1, false);
                    // Third place pays less than the base: 2000 and 100 become 1500 and 70. A base
                    // below 500 coins or 30 credits makes the amount negative, for example 200 -
                    // 500 = -300, which payRow limits to the balance.
                    timeRow("3rd YOUR TIME", bestTime, c1 - 500, r1 - 30, 2, true);
                }
                break;
            case 1: trial(0); break;
            case 3: obstacles(0); break;
            case 4: destroyed(0, coinsLevel_5_Reward, CreditsLevel_5_Reward); break;
            default: break;
        }
    } else if (map == 1) {
        switch (track) {
            case 1: trial(0); break;
            case 3:
                // Each end screen has its own row order. Here top speed is row 0 and obstacles row
                // 1, while writeFailureRows puts them the other way round; the same holds for the
                // two rows of track 4.
                speed(0);
                obstacles(1);
                break;
            case 4:
                destroyed(0, coinsLevel_5_Reward, CreditsLevel_5_Reward);
                trial(1);
                break;
            default: break;
        }
    } else if (map == 2) {
        switch (track) {
            case 0:
                // No places on this track: the single time row pays the plain base amounts.
                timeRow("BEST TIME", bestTime, c1, r1, 0, true);
                obstacles(1);
                break;
            case 1:
                trial(0);
                speed(1);
                break;
            case 3:
                trial(0);
                obstacles(1);
                break;
            case 4:
                // This row has always paid the avoid-obstacle pair.
                destroyed(0, coinsLevel_3_Reward, CreditsLevel_3_Reward);
                speed(1);
                // Index 2 needs the third row that the three-objective line in
                // EnableObjectiveBySelectedMap makes for this track.
                trial(2);
                break;
            default: break;
        }
    }
}

// Writes the failure list for the stored map and track and pays nothing. The marks come from the
// separate pass flags, so a failed level can still show a tick beside an objective that was met.
void GameManager::writeFailureRows() {
    const int map = storedMap(*this);
    const int track = storedTrack(*this);
    const auto row = [this](const char* name, const std::string& value, int index, bool passed) {
        SetLevelFAilObjectives(name, value, index);
        // The index is checked again because the mark is set directly on the list entry; for a
        // missing row the text writer above has already logged the warning.
        if (index >= 0 && static_cast<std::size_t>(index) < LF_ObjectivesList.size()) {
            if (LevelFail_Objective* r = LF_ObjectivesList[static_cast<std::size_t>(index)].get()) {
                SetCheckMarkImageSprite(r->checkMarkImage.get(), passed);
            }
        }
    };
    const auto trial = [&](int index) {
        const std::string clock = RaceTexts::clock(timeTrialTime);
        setText(timeTrailText, clock);
        row("TIME TRAIL", clock, index, IsTimeTrialPassed);
    };
    // Each call also overwrites bestTimeText, so the label ends up with the time of the last row
    // written.
    const auto bestTimeRow = [&](const char* name, float seconds, int index, bool passed) {
        const std::string clock = RaceTexts::clock(seconds);
        setText(bestTimeText, clock);
        row(name, clock, index, passed);
    };
    const auto obstacles = [&](int index) {
        row("AVOID OBSTACLE", RaceTexts::count(totalObstacleCount, targetObstacles), index, IsAvoidObstaclePassed);
    };
    // The mark follows IsBoostersPassed, not a new comparison of the two counts shown in the row.
    const auto destroyed = [&](int index) {
        row("DESTROY", RaceTexts::count(destroyCount, targetDestroy), index, IsBoostersPassed);
    };
    const auto speed = [&](int index) { row("TOP SPEED", RaceTexts::speedRow(topSpeedValue), index, IsTopSpeedPassed); };

    if (map == 0) {
        switch (track) {
            case 0:
                // The CPU rows are given a tick outright, as only the player's row depends on a
                // result. The player's time comes last, which leaves it on bestTimeText too.
                bestTimeRow("BEST TIME", CPU_bestTime, 0, true);
                bestTimeRow("BEST TIME", CPU_bestTime2, 1, true);
                bestTimeRow("YOUR TIME", bestTime, 2, IsBestTimePassed);
                break;
            case 1: trial(0); break;
            case 3: obstacles(0); break;
            case 4: destroyed(0); break;
            default: break;
        }
    } else if (map == 1) {
        switch (track) {
            case 1: trial(0); break;
            case 3:
                obstacles(0);
                speed(1);
                break;
            case 4:
                // Destroy takes row 1 although it is written first; the index, not the order of
                // the calls, places a row.
                destroyed(1);
                trial(0);
                break;
            default: break;
        }
    } else if (map == 2) {
        switch (track) {
            case 0:
                // This track lists only the player's time, with no CPU times beside it, so its
                // mark depends on IsBestTimePassed.
                bestTimeRow("BEST TIME", bestTime, 0, IsBestTimePassed);
                obstacles(1);
                break;
            case 1:
                trial(0);
                speed(1);
                break;
            case 3:
                trial(0);
                obstacles(1);
                break;
            case 4:
                // Same order as this track's completion rows, and it likewise fills three rows.
                destroyed(0);
                speed(1);
                trial(2);
                break;
            default: break;
        }
    }
}

}  // namespace game
