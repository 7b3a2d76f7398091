/*
 * Checks how a component described field by field is found by name, filled from JSON, read back as
 * text and called through named operations. Tuned supplies the fields and operations, and its
 * describe() ties each text name to a member. The fixture gives every test a new engine with one
 * Tuned on "Holder", so the in-class defaults are the values the expectations start from. Data
 * goes in through applySettings, readings come out through FieldInfo and calls go through
 * findOperation; refusals come back as results whose messages are matched by substring.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace ds::test {

enum class Gear { Reverse, Neutral, Drive };
// Each name sits at the index equal to its enumerator's value: Drive is 2 and kGearNames[2] is
// "Drive". Keep both lists in the same order.
constexpr std::string_view kGearNames[] = {"Reverse", "Neutral", "Drive"};
// The argument only picks the overload by type; its value is ignored. The span views a constexpr
// array with static storage, so it stays valid after the call.
std::span<const std::string_view> enumNames(Gear) { return kGearNames; }

/// A component with one field of each kind a scene file can set.
class Tuned : public Component {
    DS_COMPONENT(Tuned)
public:
    bool flag = false;
    int count = 3;
    float speed = 1.5f;
    std::string label = "start";
    Vec3 offset{0.0f};
    Gear gear = Gear::Neutral;
    Ref<SceneObject> target;
    // Data names an object here, not a component: the reference resolves to the Tuned on that
    // object and is refused if it has none.
    Ref<Tuned> peer;
    std::vector<int> prices{10, 20};
    // Left out of describe(), so it cannot be set or read by name.
    int calls = 0;

    void Add(int value) { count += value; }
    // Keeps the text in label so a test can see that the second argument arrived too. It is copied
    // because a string_view does not own its characters.
    float Scale(float by, std::string_view why) {
        label = std::string(why);
        return speed * by;
    }
    void Touch() { ++calls; }

    // The strings are the names that data and lookups use, so renaming a member leaves scene data
    // valid as long as its string stays. Fields of the base, such as "enabled", are not repeated
    // here.
    static void describe(TypeBuilder<Tuned>& t) {
        t.field("flag", &Tuned::flag)
            .field("count", &Tuned::count)
            .field("speed", &Tuned::speed)
            .field("label", &Tuned::label)
            .field("offset", &Tuned::offset)
            .field("gear", &Tuned::gear)
            .field("target", &Tuned::target)
            .field("peer", &Tuned::peer)
            .field("prices", &Tuned::prices)
            .operation("Add", &Tuned::Add)
            .operation("Scale", &Tuned::Scale)
            .operation("Touch", &Tuned::Touch)
            .primary("label");
    }
};

DS_DEFINE_COMPONENT(Tuned, Component)

namespace {

using nlohmann::json;
using testing::HasSubstr;

struct ReflectionFixture : testing::Test {
    // Members are initialised in declaration order, so the engine must stay ahead of the
    // references taken from it.
    Engine engine;
    SceneObject& holder = engine.createObject("Holder");
    Tuned& tuned = holder.addComponent<Tuned>();
    // Looks names up in whichever scene is active at the time of the call, because the lambda
    // captures the fixture and not a scene.
    SettingsContext context{[this](std::string_view path) { return engine.activeScene().find(path); }};
};

TEST_F(ReflectionFixture, TypeIsRegisteredByNameWithBaseFields) {
    const TypeInfo* type = TypeRegistry::find("Tuned");
    ASSERT_EQ(type, &Tuned::staticType());
    EXPECT_TRUE(type->isA(Component::staticType()));
    EXPECT_NE(type->findField("enabled"), nullptr);  // from the base
    // Base fields are listed first, so "enabled" leads although describe() begins with "flag".
    EXPECT_EQ(type->allFields().front()->name, "enabled");
    EXPECT_EQ(type->primaryField(), "label");
}

TEST_F(ReflectionFixture, AppliesEveryKindFromData) {
    SceneObject& other = engine.createObject("Other");
    Tuned& peer = other.addComponent<Tuned>();
    // "speed" is written as a whole number to show that a float field takes one. "target" and
    // "peer" name the same object but must yield the object and its component.
    const json values = json::parse(R"({
        "flag": true, "count": -7, "speed": 2, "label": "go", "offset": [1, 2, 3],
        "gear": "Drive", "target": "Other", "peer": "Other", "prices": [1, 2, 3]
    })");
    ASSERT_TRUE(applySettings(tuned, values, context, "test.json: Holder.Tuned").ok());
    EXPECT_TRUE(tuned.flag);
    EXPECT_EQ(tuned.count, -7);
    EXPECT_FLOAT_EQ(tuned.speed, 2.0f);
    EXPECT_EQ(tuned.label, "go");
    EXPECT_EQ(tuned.offset, Vec3(1, 2, 3));
    EXPECT_EQ(tuned.gear, Gear::Drive);
    EXPECT_EQ(tuned.target.get(), &other);
    EXPECT_EQ(tuned.peer.get(), &peer);
    EXPECT_EQ(tuned.prices, (std::vector<int>{1, 2, 3}));
}

TEST_F(ReflectionFixture, RefusesBadDataNamingFileFieldAndReason) {
    // Each expected text is a part of the message, and the first row also pins the path in front
    // of the reason. 4294967296 is 2^32, which would become 0 if it were cut to 32 bits instead of
    // refused.
    const struct {
        const char* name;
        const char* json;
        const char* expected;
    } rows[] = {
        {"unknown field", R"({"cuont": 1})", "test.json: Holder.Tuned.cuont: Tuned has no field 'cuont'"},
        {"text for a number", R"({"count": "3"})", "Holder.Tuned.count: expected an integer in range, got \"3\""},
        {"fraction for an int", R"({"count": 1.5})", "expected an integer in range"},
        {"int beyond 32 bits", R"({"count": 4294967296})", "expected an integer in range"},
        {"short vector", R"({"offset": [1, 2]})", "expected [x, y, z]"},
        {"unknown enum name", R"({"gear": "Park"})", "one of \"Reverse\" \"Neutral\" \"Drive\""},
        {"missing object", R"({"target": "Nowhere"})", "no object 'Nowhere' in the scene"},
        {"object without the component", R"({"peer": "Lonely"})", "object 'Lonely' has no Tuned"},
        {"bad list element", R"({"prices": [1, "x"]})", "prices: [1]: expected an integer"},
        {"read-only property", R"({"enabled": false})", "field is read-only"},
        {"not an object", R"([1])", "expected an object of field values"},
    };
    // Exists but carries no Tuned, so its row fails on the missing component and not on the name
    // lookup.
    engine.createObject("Lonely");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Status status = applySettings(tuned, json::parse(row.json), context, "test.json: Holder.Tuned");
        ASSERT_FALSE(status.ok());
        EXPECT_THAT(status.error().message, HasSubstr(row.expected));
    }
    EXPECT_EQ(tuned.count, 3);  // nothing partial from the refused values above
}

TEST_F(ReflectionFixture, ReadsAndFormatsFields) {
    const TypeInfo& type = tuned.type();
    // Text is quoted, an enum shows its name, an empty reference reads "none" and a list gives
    // only its size.
    const struct {
        const char* field;
        std::string formatted;
    } rows[] = {
        {"flag", "false"}, {"count", "3"}, {"speed", "1.5"}, {"label", "\"start\""},
        {"gear", "Neutral"}, {"target", "none"}, {"prices", "[2 items]"}, {"enabled", "true"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        const FieldInfo* field = type.findField(row.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(formatReading(field->read(tuned)), row.formatted);
    }
    FieldReading element;
    // Indices start at 0: prices holds {10, 20}, so 1 reads 20 and 2, one past the end, is
    // refused.
    ASSERT_TRUE(type.findField("prices")->readElement(tuned, 1, element));
    EXPECT_EQ(element.number, 20.0);
    EXPECT_FALSE(type.findField("prices")->readElement(tuned, 2, element));
}

TEST_F(ReflectionFixture, OperationsConvertArgumentsAndReportMisuse) {
    const TypeInfo& type = tuned.type();
    const std::vector<ScriptValue> addArgs{std::int64_t{5}};
    ASSERT_TRUE(type.findOperation("Add")->invoke(tuned, addArgs).ok());
    EXPECT_EQ(tuned.count, 8);

    // The integer 2 is converted for the float parameter, and the float result comes back as a
    // double. 1.5 * 2 is exactly 3 in both types.
    const std::vector<ScriptValue> scaleArgs{std::int64_t{2}, std::string("because")};
    auto scaled = type.findOperation("Scale")->invoke(tuned, scaleArgs);
    ASSERT_TRUE(scaled.ok());
    EXPECT_DOUBLE_EQ(std::get<double>(scaled.value()), 3.0);
    EXPECT_EQ(tuned.label, "because");

    const std::vector<ScriptValue> none;
    EXPECT_THAT(type.findOperation("Add")->invoke(tuned, none).error().message, HasSubstr("takes 1 argument"));
    const std::vector<ScriptValue> text{std::string("x")};
    EXPECT_THAT(type.findOperation("Add")->invoke(tuned, text).error().message,
                HasSubstr("argument 1: expected an integer"));
    // 2^40 fits the 64-bit script value but not the int parameter, so it must be refused, not
    // truncated.
    const std::vector<ScriptValue> huge{std::int64_t{1} << 40};
    EXPECT_THAT(type.findOperation("Add")->invoke(tuned, huge).error().message, HasSubstr("out of range"));
    // Still 3 + 5 from the first call: the refused calls never reached Add.
    EXPECT_EQ(tuned.count, 8);
}

}  // namespace
}  // namespace ds::test
