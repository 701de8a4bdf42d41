#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Numbers the built-in messages once per process, as engine start-up does.
MessageHandlerRegistry& StartedRegistry()
{
    return CreateMessageHandlerRegistry();
}

std::vector<std::string> g_Calls;

void HandlerA(Object*, int messageID, MessageData&)
{
    g_Calls.push_back("A " + std::to_string(messageID));
}
void HandlerB(Object*, int messageID, MessageData&)
{
    g_Calls.push_back("B " + std::to_string(messageID));
}
void ScriptHandler(Object*, int messageID, MessageData&)
{
    g_Calls.push_back("script " + std::to_string(messageID));
}
bool ScriptsWantEverything(Object*, int, MessageData& scratch)
{
    return scratch.type == 0 && scratch.pointerValue == nullptr;
}
bool ScriptsWantNothing(Object*, int, MessageData&)
{
    return false;
}
} // namespace

TEST(MessageNumbering, BuiltInMessagesAreNumberedAlphabetically)
{
    MessageHandlerRegistry& registry = StartedRegistry();
    struct Case
    {
        const MessageIdentifier& message;
        int id;
    };
    const Case cases[] = {
        {kForceRecreateCollider, 0}, {kOnAnimatorIK, 1},        {kOnAnimatorMove, 2},
        {kOnAnimatorMoveBuiltin, 3}, {kOnApplicationFocus, 4},  {kOnCollisionEnter, 17},
        {kOnCollisionEnter2D, 18},   {kOnTransformChanged, 59}, {kOnWillRenderObject, 69},
        {kOnDestroyedComponent, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message.messageID, c.id) << c.message.name;
    EXPECT_EQ(GetMessageList().Count(), 71);
    EXPECT_EQ(registry.GetMessageCount(), 70);
    for (int id = 1; id < registry.GetMessageCount(); ++id)
        EXPECT_LT(std::strcmp(registry.GetMessageName(id - 1), registry.GetMessageName(id)), 0) << id;
    EXPECT_EQ(registry.MessageIDOfName("OnDestroyedComponent"), -1);
    EXPECT_EQ(registry.GetMessageParameterType(kOnTransformChanged.messageID), 100000);
    EXPECT_STREQ(registry.GetMessageIdentifier(kOnPlayerConnected.messageID)->parameterClassName,
                 "NetworkPlayer");
    EXPECT_STREQ(registry.GetMessageName(70), "");
    EXPECT_EQ(registry.GetMessageIdentifier(-1), nullptr);
}

TEST(MessageNumbering, ConflictingDefinitionsAreLoggedAndTheFirstWins)
{
    MessageIdentifier first = {"OnSomething", nullptr, -1, 100000, 1};
    MessageIdentifier otherType = {"OnSomething", nullptr, -1, 100001, 1};
    MessageIdentifier otherClass = {"OnSomething", "NetworkPlayer", -1, 100000, 1};
    MessageIdentifier otherOptions = {"OnSomething", nullptr, -1, 100000, 5};
    MessageIdentifier prefix = {"OnSome", nullptr, -1, 0, 0};
    MessageIdentifier skipped = {"AAA", nullptr, -1, 0, 2};
    MessageList list;
    for (MessageIdentifier* identifier : {&first, &otherType, &otherClass, &otherOptions, &prefix, &skipped})
        list.Append(identifier);

    ReportCapture log;
    MessageHandlerRegistry registry;
    registry.InitializeMessageTable(list);
    EXPECT_EQ(
        log.CountContaining("There are conflicting definitions of the message: OnSomething. The parameter of "
                            "one message has to be the same across all definitions of that message."),
        2);
    EXPECT_EQ(log.CountContaining("There are conflicting options of the message: OnSomething"), 1);
    for (const ReportCapture::Report& entry : log.Reports())
        EXPECT_EQ(entry.mode, 1u);

    EXPECT_EQ(registry.GetMessageCount(), 2);
    EXPECT_EQ(prefix.messageID, 0) << "a prefix sorts first";
    EXPECT_EQ(first.messageID, 1);
    EXPECT_EQ(otherOptions.messageID, 1) << "every definition learns the shared ID";
    EXPECT_EQ(skipped.messageID, -1);
    EXPECT_EQ(registry.GetMessageParameterType(1), 100000);
    EXPECT_EQ(registry.GetMessageIdentifier(1)->options, 1);
}

TEST(ClassMessageHandlerTables, InheritedHandlersFillOnlyWhatTheClassLacks)
{
    ClassMessageHandlers base;
    base.SetHandler(3, &HandlerA, 100000);
    base.SetHandler(7, &HandlerA, 0);
    base.SetDefaultHandler(&ScriptHandler, &ScriptsWantEverything);
    ClassMessageHandlers derived;
    derived.SetHandler(3, &HandlerB, 0);
    derived.InheritFrom(base);
    EXPECT_EQ(derived.GetHandler(3), &HandlerB);
    EXPECT_EQ(derived.GetParameterType(3), 0);
    EXPECT_EQ(derived.GetHandler(7), &HandlerA);
    EXPECT_EQ(derived.GetHandlerCount(), 8);
    EXPECT_EQ(derived.GetDefaultHandler(), &ScriptHandler);

    ClassMessageHandlers ownDefault;
    ownDefault.SetDefaultHandler(&HandlerB, &ScriptsWantNothing);
    ownDefault.InheritFrom(base);
    EXPECT_EQ(ownDefault.GetDefaultHandler(), &HandlerB);
    EXPECT_EQ(ownDefault.GetCanHandleTest(), &ScriptsWantNothing);

    g_Calls.clear();
    MessageData data;
    EXPECT_TRUE(derived.HandleMessage(nullptr, 3, data));
    EXPECT_TRUE(derived.HandleMessage(nullptr, 5, data));
    ClassMessageHandlers empty;
    EXPECT_FALSE(empty.HandleMessage(nullptr, 3, data));
    EXPECT_EQ(g_Calls, std::vector<std::string>({"B 3", "script 5"}));
}

TEST(MessageMatrix, OwnInheritedAndDefaultHandlersDecideTheBits)
{
    MessageHandlerRegistry& registry = StartedRegistry();
    const int transformChanged = kOnTransformChanged.messageID;
    const int becameVisible = kOnBecameVisible.messageID;
    const int collisionEnter = kOnCollisionEnter.messageID;

    // Class 2 handles OnTransformChanged; class 4 derives from it; class 114
    // only has a default handler; class 20 registers a wrong parameter type.
    dynamic_array<ClassMessageHandlers> tables(ObjectRegistry::kClassIDSpace, kMemPermanent);
    tables[2].SetHandler(transformChanged, &HandlerA, 100000);
    tables[4].InheritFrom(tables[2]);
    tables[114].SetDefaultHandler(&ScriptHandler, &ScriptsWantEverything);
    tables[115].SetDefaultHandler(&ScriptHandler, &ScriptsWantNothing);
    tables[20].SetHandler(transformChanged, &HandlerB, 100001);

    ReportCapture log;
    MessageHandlerRegistry compiled;
    compiled.InitializeMessageTable(GetMessageList());
    compiled.BuildCanHandleMatrix(tables);
    EXPECT_EQ(log.CountContaining(
                  "The message: OnTransformChanged in the class with classID: 20 uses a parameter type "
                  "that is different from the message's parameter type: 100001 != 100000."),
              1);
    EXPECT_EQ(compiled.GetClassCount(), ObjectRegistry::kClassIDSpace);

    struct Case
    {
        int32_t classID;
        int messageID;
        bool canHandle;
    };
    const Case cases[] = {
        {2, transformChanged, true},
        {4, transformChanged, true},
        {1, transformChanged, false},
        {114, becameVisible, true},
        {114, collisionEnter, true},
        {114, transformChanged, false},
        {20, transformChanged, false},
        {2, becameVisible, false},
        {400, transformChanged, false},
        {2, -1, false},
        {2, 70, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compiled.CanHandleMessage(c.classID, c.messageID), c.canHandle)
            << "class " << c.classID << " message " << c.messageID;

    EXPECT_TRUE(compiled.WillHandleMessage(nullptr, 114, becameVisible));
    EXPECT_FALSE(compiled.WillHandleMessage(nullptr, 115, becameVisible)) << "its can-handle test says no";
    EXPECT_FALSE(compiled.WillHandleMessage(nullptr, 114, transformChanged));
    EXPECT_TRUE(compiled.WillHandleMessage(nullptr, 4, transformChanged));

    g_Calls.clear();
    MessageData data;
    data.type = 100000;
    data.intValue = 5;
    EXPECT_TRUE(compiled.SendMessage(nullptr, 4, transformChanged, data));
    EXPECT_TRUE(compiled.SendMessage(nullptr, 114, becameVisible, data));
    EXPECT_FALSE(compiled.SendMessage(nullptr, 20, transformChanged, data))
        << "a mismatching handler is never called";
    EXPECT_EQ(g_Calls, std::vector<std::string>({"A " + std::to_string(transformChanged),
                                                 "script " + std::to_string(becameVisible)}));
    (void)registry;
}

// What game objects keep as their receivers of a message follows what may
// ever be delivered: a live bit switched off keeps its receivers, a pair
// switched on for the first time or a new matrix makes them look again.
TEST(MessageMatrix, ReceiversAreFoundAgainOnlyWhenDeliverablePairsGrow)
{
    StartedRegistry();
    const int transformChanged = kOnTransformChanged.messageID;
    dynamic_array<ClassMessageHandlers> tables(ObjectRegistry::kClassIDSpace, kMemPermanent);
    tables[2].SetHandler(transformChanged, &HandlerA, 100000);
    tables[114].SetDefaultHandler(&ScriptHandler, &ScriptsWantEverything);
    tables[20].SetHandler(transformChanged, &HandlerB, 100001);

    ReportCapture log;
    MessageHandlerRegistry compiled;
    compiled.InitializeMessageTable(GetMessageList());
    const uint32_t before = MessageHandlerRegistry::GetReceiverGeneration();
    compiled.BuildCanHandleMatrix(tables);
    uint32_t generation = MessageHandlerRegistry::GetReceiverGeneration();
    EXPECT_NE(generation, before) << "a compiled matrix";
    EXPECT_NE(generation, 0u);

    struct Step
    {
        const char* what;
        int32_t classID; // -1: no switch, only the reads
        bool on;
        bool newGeneration;
        bool may2, may20, may114;
    };
    const Step steps[] = {
        {"as compiled", -1, false, false, true, false, false},
        {"a handler switched off", 2, false, false, true, false, false},
        {"and on again", 2, true, false, true, false, false},
        {"a refused handler switched on", 20, true, true, true, true, false},
        {"off and on again", 20, false, false, true, true, false},
        {"", 20, true, false, true, true, false},
        {"a default handler of a message not for scripts", 114, true, true, true, true, true},
        {"a class outside the matrix", 600, true, false, true, true, true},
    };
    for (const Step& s : steps)
    {
        if (s.classID >= 0)
            compiled.SetCanHandleMessage(s.classID, transformChanged, s.on);
        const uint32_t now = MessageHandlerRegistry::GetReceiverGeneration();
        EXPECT_EQ(now != generation, s.newGeneration) << s.what;
        generation = now;
        EXPECT_EQ(compiled.MayHandleMessage(2, transformChanged), s.may2) << s.what;
        EXPECT_EQ(compiled.MayHandleMessage(20, transformChanged), s.may20) << s.what;
        EXPECT_EQ(compiled.MayHandleMessage(114, transformChanged), s.may114) << s.what;
        EXPECT_FALSE(compiled.MayHandleMessage(1, transformChanged)) << s.what << ": no handler at all";
        EXPECT_FALSE(compiled.MayHandleMessage(2, -1)) << s.what;
        // A walk over an object's components is passed over only where none
        // of its classes could ever be delivered the message.
        for (int32_t classID : {2, 20, 114})
        {
            ClassIDBits classes;
            classes.Set(1);
            classes.Set(classID);
            const bool may = classID == 2 ? s.may2 : classID == 20 ? s.may20 : s.may114;
            EXPECT_EQ(compiled.MayReachAnyOf(classes, transformChanged), may)
                << s.what << ", class " << classID;
        }
        ClassIDBits none;
        none.Set(1);
        EXPECT_FALSE(compiled.MayReachAnyOf(none, transformChanged)) << s.what;
        EXPECT_FALSE(compiled.MayReachAnyOf(none, -1)) << s.what;
    }
}
