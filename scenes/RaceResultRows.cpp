/*
 * Supplies the rows of the end screens and the table that holds them. registerRowTemplates stores
 * three builders in the engine under fixed names; running one creates a row, adds its game
 * component and points that component's fields at the new labels. The scene builder then looks the
 * names up and gives the templates to the race manager, so registration has to come first. The
 * builders share the helpers below, which keeps the columns aligned between the kinds of row.
 */
#include "scenes/RaceSceneParts.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRowStack.h"
#include "race/LevelFail_Objective.h"
#include "race/Level_Objective_AI.h"
#include "race/Level_Objective_Rewards.h"
#include "scenes/UiKit.h"

namespace scenes::detail {

namespace {

// The end screens' result rows share one table layout (row-local x, reference pixels):
// name | value | pass or fail mark | coins | credits.
constexpr float kRowWidth = 900.0f;
constexpr float kRowHeight = 52.0f;
constexpr float kRowMiddle = kRowHeight * 0.5f;
// Large enough to read on an upright phone, where the end screens are drawn at two thirds.
constexpr int kRowFont = 30;
constexpr ds::Color kRowBackground{1.0f, 1.0f, 1.0f, 0.05f};

// Takes the column's left edge and turns it into the centre that UiKit::label expects: left 20 and
// width 330 give centre 185, covering 20 to 350. The height of 46 leaves 3 pixels free above and
// below. The "-" shows until a value is written.
ds::Text& rowLabel(ds::SceneObject& row, std::string name, float left, float width, ds::TextAlignment alignment) {
    ds::Text& label = UiKit::label(row, std::move(name), "-", {left + width * 0.5f, kRowMiddle}, {width, kRowHeight - 6.0f}, kRowFont);
    label.alignment = alignment;
    return label;
}

// The row is created without a parent, so whoever instantiates the template has to place it under
// a holder.
ds::SceneObject& resultRow(ds::Scene& scene, const char* name) {
    ds::SceneObject& row = scene.createObject(name);
    row.addComponent<ds::RectTransform>().sizeDelta = {kRowWidth, kRowHeight};
    auto& background = row.addComponent<ds::Image>();
    background.sprite = "panel";
    background.imageType = ds::ImageType::Sliced;
    background.color = kRowBackground;
    background.raycastTarget = false;
    return row;
}

/// The coins and credits columns: each an icon and the amount beside it.
void amountColumns(ds::SceneObject& row, ds::Ref<ds::Text>& coins, ds::Ref<ds::Text>& credits) {
    // The coin icon covers 659 to 693 with its amount from 698 to 790, and the credit amount runs
    // from 828 to 898, just inside the 900-pixel row. The labels are written straight into the
    // caller's component fields.
    const ds::TextAlignment left = ds::TextAlignment::MiddleLeft;
    UiKit::image(row, "CoinIcon", "coin", {676.0f, kRowMiddle}, {34.0f, 34.0f});
    coins = rowLabel(row, "Coins", 698.0f, 92.0f, left);
    UiKit::image(row, "CreditIcon", "credit", {806.0f, kRowMiddle}, {34.0f, 34.0f});
    credits = rowLabel(row, "Credits", 828.0f, 70.0f, left);
}

}  // namespace

void registerRowTemplates(ds::Engine& engine) {
    const ds::TextAlignment left = ds::TextAlignment::MiddleLeft;
    const ds::TextAlignment centre = ds::TextAlignment::MiddleCenter;
    // The name must match the one the scene builder looks up. The alignments are captured by copy
    // because the builder can run after this function has returned.
    engine.templates().add("ObjectiveResultRow", [=](ds::Scene& scene) -> ds::SceneObject& {
        ds::SceneObject& row = resultRow(scene, "ObjectiveResultRow");
        auto& rewards = row.addComponent<game::Level_Objective_Rewards>();
        rewards.levelObjectText = rowLabel(row, "Name", 20.0f, 330.0f, left);
        rewards.levelObjectivePlayerValue = rowLabel(row, "Value", 360.0f, 220.0f, centre);
        amountColumns(row, rewards.coinRewardText, rewards.creditRewardText);
        return row;
    });
    engine.templates().add("RaceResultRow", [=](ds::Scene& scene) -> ds::SceneObject& {
        ds::SceneObject& row = resultRow(scene, "RaceResultRow");
        auto& result = row.addComponent<game::Level_Objective_AI>();
        // Position and name share the space other rows give to the name alone, 12 to 68 and 76 to
        // 350, so the time still starts at 360 like their values.
        result.position = rowLabel(row, "Position", 12.0f, 56.0f, centre);
        result.playerName = rowLabel(row, "PlayerName", 76.0f, 274.0f, left);
        result.timerText = rowLabel(row, "Time", 360.0f, 220.0f, centre);
        amountColumns(row, result.coinRewardText, result.creditRewardText);
        return row;
    });
    engine.templates().add("FailResultRow", [=](ds::Scene& scene) -> ds::SceneObject& {
        ds::SceneObject& row = resultRow(scene, "FailResultRow");
        auto& fail = row.addComponent<game::LevelFail_Objective>();
        fail.levelFailObjectText = rowLabel(row, "Name", 20.0f, 330.0f, left);
        fail.levelFailObjectivePlayerValue = rowLabel(row, "Value", 360.0f, 220.0f, centre);
        // The mark covers 589 to 631, between the value column's end at 580 and the place where
        // other rows start their coins.
        fail.checkMarkImage = UiKit::image(row, "Mark", "", {610.0f, kRowMiddle}, {42.0f, 42.0f});
        return row;
    });
}

/// The holder the race manager puts result rows under: a table stacked from its top.
ds::SceneObject& rowHolder(ds::SceneObject& screen) {
    ds::SceneObject& holder = screen.scene().createObject("Rows", &screen);
    auto& rect = holder.addComponent<ds::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
    rect.anchoredPosition = {500.0f, 300.0f};
    // A row of 52 and a gap of 6 take 58 pixels, so seven rows fill the 400 exactly: 7 × 52 + 6 ×
    // 6.
    rect.sizeDelta = {kRowWidth, 400.0f};
    holder.addComponent<ds::UiRowStack>().spacing = 6.0f;
    return holder;
}

}  // namespace scenes::detail
