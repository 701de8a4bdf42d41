// What a unit is before it lives: its defaults as constructed, its class
// record's virtual operations in slot order, the inspector headers over its
// field groups and the three tooltips, and the neighbours it reaches: the
// holding trap told of a death, and the route link that switches its flow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/Route.h"
#include "game/traps/Trap.h"
#include "game/types/GameInspectorAttributes.h"
#include "managed/engine/core/Attributes.h"
#include "platform/pravik/Reflection.h"
#include "tests/game/units/UnitScene.h"

namespace GameTests
{

// A trap that keeps the units released to it.
class HoldingTrap final : public game::Trap
{
    PRAVIK_OBJECT(HoldingTrap, game::Trap)
public:
    // Sets neither field of its own: the count of 1 expected after the first release rests on a
    // new object starting out zeroed.
    void Ctor() { game::Trap::Ctor(); }
    // Records the call without passing it on to the base, so the base trap's own handling of a
    // release does not run in these tests.
    void ReleaseUnit(game::Unit* unit) override
    {
        released = unit;
        ++count;
    }
    game::Unit* released;
    // Kept beside the pointer because a pointer alone could not show whether a second call came
    // with the same unit.
    int32_t count;
};
namespace
{
pravik::FieldInfo kHoldingFields[] = {PRAVIK_FIELD(HoldingTrap, released, pravik::kFieldPublic),
                                      PRAVIK_FIELD(HoldingTrap, count, pravik::kFieldPublic)};
pravik::MethodInfo kHoldingMethods[] = {PRAVIK_CTOR(HoldingTrap, game::kPublicMethod)};
} // namespace
PRAVIK_DEFINE_CLASS(HoldingTrap, {.image = game::kGameImage,
                                  .nameSpace = "GameTests",
                                  .name = "HoldingTrap",
                                  .fields = kHoldingFields,
                                  .methods = kHoldingMethods});

} // namespace GameTests

namespace UnitDataTests
{
namespace
{
using game::Unit;
using TavroEngine::Vector2;

// The virtual operations each class declares or overrides, in slot order.
std::vector<std::string> Virtuals(pravik::ClassInfo* klass)
{
    // Reads the class's own method table and does not climb to its base, so an inherited operation
    // that is not overridden is absent: get_Position appears for GameBehaviour but not for
    // UnitBase.
    std::vector<std::string> names;
    for (const pravik::MethodInfo& method : klass->decl.methods)
        if (method.flags & pravik::kMethodVirtual)
            names.push_back(method.name);
    return names;
}

// The text of the field's attribute of class A (its header or tooltip), or "".
template <class A> std::string AttributeText(const char* field)
{
    // Looks through Unit's own fields and gives one of three answers: the text, "" when the field
    // has no attribute of class A, and "no field" when the name is unknown. The last keeps a
    // misspelt name from passing where "" is expected.
    for (const pravik::FieldInfo& info : pravik::ClassOf<Unit>()->decl.fields)
    {
        if (std::string(info.name) != field)
            continue;
        // Asking for class A filters the field's attributes, so a field with a tooltip alone gives
        // nothing when headers are asked for.
        System::Array* made = pravik::CreateAttributes(info.attributes, pravik::ClassOf<A>());
        if (made == nullptr || made->get_Length() == 0)
            return "";
        // Takes the first attribute. The unchecked casts rest on the filter by A above, and A must
        // have a text member.
        auto* attribute = static_cast<pravik::Array<pravik::Object*>*>(made)->Data()[0];
        return static_cast<A*>(attribute)->text->ToUtf8();
    }
    return "no field";
}

class UnitData : public UnitScene
{
};

// The unit comes straight from New, with no prefab and no start, so these are the constructor's
// values alone. A started invader can differ: UnitLifeTests sees the base speed of 2 come out as
// 1.2.
TEST_F(UnitData, AConstructedUnitHasItsDefaults)
{
    Unit* unit = pravik::New<Unit>();
    EXPECT_EQ(unit->kind, 30);
    EXPECT_EQ(unit->side, 1);
    EXPECT_FLOAT_EQ(unit->baseSpeed, 2.0f);
    EXPECT_FLOAT_EQ(unit->speed, 2.0f);
    EXPECT_FLOAT_EQ(unit->actionPace, 1.0f);
    EXPECT_FLOAT_EQ(unit->damageTakenFactor, 1.0f);
    EXPECT_FLOAT_EQ(unit->maxHP, 10.0f);
    EXPECT_FLOAT_EQ(unit->hp, 10.0f);
    EXPECT_FLOAT_EQ(unit->physicalDamage, 1.0f);
    EXPECT_FLOAT_EQ(unit->magicDamage, 1.0f);
    // A base height of -1 marks a ground unit, as the field's tooltip checked further down says; 0
    // would be a real height.
    EXPECT_FLOAT_EQ(unit->baseHeight, -1.0f);
    EXPECT_FLOAT_EQ(unit->steerWeight, 2.5f);
    EXPECT_FLOAT_EQ(unit->steerLimitFactor, 4.0f);
    EXPECT_FLOAT_EQ(unit->aggroRadius, 0.3f);
    // The ids begin at -1, so a field left at the zero of fresh storage fails here.
    EXPECT_EQ(unit->routeId, -1);
    EXPECT_EQ(unit->spawnGroup, -1);
    EXPECT_EQ(unit->sourceId, -1);
    EXPECT_EQ(unit->engagementId, -1);
    EXPECT_EQ(unit->ownHurtSoundChance, 10);
    EXPECT_EQ(unit->deathSoundChance, 20);
    EXPECT_TRUE(unit->wallToggle);
    EXPECT_TRUE(unit->hurtSoundReady);
    EXPECT_FLOAT_EQ(unit->typeFourFxTimer, 0.5f);
    EXPECT_EQ(unit->conditions->get_Length(), 12);
    EXPECT_EQ(unit->conditionEffects->get_Length(), 12);
    // Stops the test on null, since the next lines read through the pointer.
    ASSERT_NE(unit->attack1, nullptr);
    EXPECT_EQ(unit->attack1->animationId, 7);
    EXPECT_FLOAT_EQ(unit->attack1->maxRange, 0.12f);
    EXPECT_FLOAT_EQ(unit->attack1->cooldown, 3.0f);
    EXPECT_FALSE(unit->attack1->get_SharesCooldown());
}

// Whole lists are compared, so a missing, added or moved operation fails. A change to the order of
// a class's method table has to be matched here.
TEST_F(UnitData, TheVirtualOperationsStandInSlotOrder)
{
    EXPECT_EQ(Virtuals(pravik::ClassOf<game::GameBehaviour>()),
              (std::vector<std::string>{"get_Position", "set_Position"}));
    const std::vector<std::string> damageable = {"TakeDamage", "get_IsDead", "get_HP",
                                                 "set_HP",     "get_Height", "set_Height"};
    EXPECT_EQ(Virtuals(pravik::ClassOf<game::UnitBase>()), damageable);
    // Unit overrides the six operations of UnitBase and then adds six, so its list has twelve
    // names with the inherited slots first.
    std::vector<std::string> unit = damageable;
    for (const char* added :
         {"UpdateGuarding", "WalkRoute", "OnAnimationCompleted", "OnAnimationEvent", "OnKilled", "OnHPLost"})
        unit.push_back(added);
    EXPECT_EQ(Virtuals(pravik::ClassOf<Unit>()), unit);
    // The base takes no harm.
    auto* structure = pravik::New<game::UnitBase>();
    // A blow of 100 returns false and leaves the object alive; on a plain Unit with 10 hit points
    // the same amount kills and returns true.
    EXPECT_FALSE(structure->TakeDamage(0, 0, 3, 100.0f));
    EXPECT_FALSE(structure->get_IsDead());
}

// Header and tooltip texts are compared in full, line breaks and spacing included, so editing a
// text on the field means editing it here.
TEST_F(UnitData, TheInspectorHeadersAndTooltipsStandOverTheirFields)
{
    using HeaderTextAttribute = game::SectionHeaderAttribute;
    using TooltipTextAttribute = game::FieldNoteAttribute;
    EXPECT_EQ(AttributeText<HeaderTextAttribute>("kind"), "Basic Stats");
    EXPECT_EQ(AttributeText<HeaderTextAttribute>("fixedFacing"), "AI");
    EXPECT_EQ(AttributeText<HeaderTextAttribute>("attackCount"), "Skills");
    EXPECT_EQ(AttributeText<HeaderTextAttribute>("attacks"), "Battle stats");
    EXPECT_EQ(AttributeText<HeaderTextAttribute>("goreSprite"), "Gore");
    EXPECT_EQ(AttributeText<HeaderTextAttribute>("hurtSound"), "SFX");
    EXPECT_EQ(AttributeText<TooltipTextAttribute>("side"), "Side:\nDo not use 'Ally' and 'Opponent'");
    EXPECT_EQ(AttributeText<TooltipTextAttribute>("baseHeight"),
              "Base Height:\nSet as -1 when it is ground unit, 0.5 for flying units");
    EXPECT_EQ(
        AttributeText<TooltipTextAttribute>("physicalResistance"),
        "Physical resistance & Magic resistance:\n0 to 1 Scale(reduce 100% of damage when resistance is 1)");
    // The side field has a tooltip but no header: the header stands over the first field of its
    // group, kind. The expected "" also proves that the field was found.
    EXPECT_EQ(AttributeText<HeaderTextAttribute>("side"), "");
    // The headers are white on blue, before every other decorator.
    for (const pravik::FieldInfo& info : pravik::ClassOf<Unit>()->decl.fields)
        if (std::string(info.name) == "kind")
        {
            // The attributes are made again here because AttributeText hands back the text alone,
            // while the colours and the order need the object.
            auto* made = static_cast<pravik::Array<pravik::Object*>*>(
                pravik::CreateAttributes(info.attributes, pravik::ClassOf<HeaderTextAttribute>()));
            auto* header = static_cast<HeaderTextAttribute*>(made->Data()[0]);
            EXPECT_EQ(header->firstColor, TavroEngine::Color(1, 1, 1, 1));
            EXPECT_EQ(header->secondColor, TavroEngine::Color(0, 0, 1, 1));
            EXPECT_EQ(header->order, HeaderTextAttribute::kOrder);
        }
}

// One trap serves both units, so a count still at 1 after the second death shows that the release
// did not reach it. The reasons tried are kKilled and kReleased.
TEST_F(UnitData, AHoldingTrapHearsOfEveryDeathButABarracksRelease)
{
    // Cells are 0.24 wide and positions name their centres: x 0.84 is (3 + 0.5) * 0.24, column 3,
    // and y 0.36 is row 1, the hall's floor.
    ASSERT_TRUE(BuildBoard({"11111111", "a0000007", "11111111"}, R"([["a", "7"]])"));
    auto* trap = MakeGameObject("barracks")->AddComponent<GameTests::HoldingTrap>();
    Unit* kept = Spawn(0.84f, 0.36f);
    // The trap has to be set before the kill, because the death is what tells it.
    kept->set_HoldingTrap(trap);
    kept->Kill(Unit::kKilled);
    EXPECT_EQ(trap->released, kept);
    EXPECT_EQ(trap->count, 1);
    Unit* freed = Spawn(1.08f, 0.36f);
    freed->set_HoldingTrap(trap);
    freed->Kill(Unit::kReleased);
    EXPECT_EQ(trap->count, 1);
}

// The unit starts in column 1 and the mark is in column 4 of the same row, 0.72 further on, so
// walking right toward the exit takes it over the mark.
TEST_F(UnitData, AUnitReachingItsRoutesLinkFollowsTheLinkedFlow)
{
    // A checkpoint area over the hall's row whose mark cell (1, 4) the route passes first.
    const std::string layout =
        R"({"route": [["a", "2", "7"]], "checkpoints": {"2": ["11111111", "0000!000", "11111111"]},
        "field": ["11111111", "a0000007", "11111111"]})";
    ASSERT_TRUE(BuildLayout(layout));
    Unit* unit = Spawn(0.36f, 0.36f);
    // This and the next two checks make sure that the layout gave the route a link with a target;
    // without one the walk below would prove nothing.
    ASSERT_TRUE(unit->routeHasLink);
    game::CheckpointArea* link = nullptr;
    ASSERT_TRUE(m_Board->checkpointAreas->TryGetValue(unit->route->checkpoint, &link));
    ASSERT_NE(link->target, nullptr);
    // Read before any frame has run, so the true value at the end is a change made by the walk.
    EXPECT_FALSE(unit->get_FollowsLink());
    int frames = 0;
    // Ends on arrival, on death or after 300 frames, 6 s at 0.02 s a frame, so a unit that gets
    // stuck fails the checks below instead of hanging the test.
    while (!unit->get_ReachedLink() && !unit->get_IsDead() && frames < 300)
    {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(unit->get_ReachedLink());
    EXPECT_TRUE(unit->get_FollowsLink());
}

} // namespace
} // namespace UnitDataTests
