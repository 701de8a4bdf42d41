#include <gtest/gtest.h>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "tests/support/ReportCapture.h"

// A program whose classes disagree with the class table: one names the wrong
// base, one takes an ID the table gives to another class. Start-up must stop
// with a message that names both.
class InputManager : public GameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GameManager, 13)
public:
    InputManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}
};

class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager, 94)
public:
    TagManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
};

IMPLEMENT_OBJECT_CLASS(InputManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_CLASS(TagManager, nullptr, nullptr, nullptr)

TEST(EngineStartUp, ClassesThatDisagreeWithTheirRowsStopStartUp)
{
    ReportCapture log;
    EXPECT_FALSE(StartEngine(EngineStartUpOptions{}));
    EXPECT_EQ(
        log.CountContaining("Class InputManager (ID 13) is declared with the base GameManager (ID 9), but "
                            "the class table gives InputManager the base GlobalGameManager (ID 6)"),
        1);
    EXPECT_EQ(
        log.CountContaining("Class TagManager is declared with class ID 94, which the class table gives "
                            "to ScriptMapper"),
        1);
    EXPECT_EQ(
        log.CountContaining("Start-up failed: the engine's class declarations do not match the class table"),
        1);
    // Nothing was registered: no object of a misdeclared class can be made.
    EXPECT_EQ(GetObjectRegistry().FindClassRecord(13), nullptr);
    EXPECT_EQ(CreateObjectOfClass(13), nullptr);
    ShutdownEngine();
}
