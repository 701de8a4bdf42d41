/*
 * Drives the add-component path with a fake scripting bridge and checks what gets scheduled and
 * which refusal text comes back. The fake answers from static class records whose addresses serve
 * as class handles, and from two settable values, the script object and its status. Each test
 * installs its own fake from the stack, points it at a live object before asking for a component,
 * and sets the bridge back to null at its end, because the fake dies with the test.
 */
#include "SceneTest.h"
#include "StandIns.h"

#include <cstring>

#include "runtime/scene/AddComponent.h"

namespace
{
// A bridge with two managed classes: Tower requires Base (a script outside
// the engine namespace) and the engine's AudioSource.
struct FakeClass
{
    const char* ns;
    const char* name;
};
// A class is identified by the address of its record, not by its text, so two records with equal
// names would still be two classes.
FakeClass g_Tower{"", "Tower"};
FakeClass g_Base{"", "Base"};
FakeClass g_AudioSource{"TavroEngine", "AudioSource"};
FakeClass g_Collider2D{"TavroEngine", "Collider2D"}; // abstract in the engine
ScriptingClassPtr AsClass(FakeClass& c)
{
    return reinterpret_cast<ScriptingClassPtr>(&c);
}

class FakeScripting : public IComponentScripting
{
public:
    Object* FindScriptForClass(ScriptingClassPtr scriptClass) override
    {
        // No script for AudioSource marks it as an engine class: the check then schedules it under
        // its own ID 82, while Base, which gets a script, is scheduled as 114.
        return scriptClass == AsClass(g_Audio()) ? nullptr : script;
    }
    ScriptingClassPtr FindScriptClassByName(const char* name) override
    {
        return std::strcmp(name, "Tower") == 0 ? AsClass(g_Tower) : nullptr;
    }
    int GetScriptStatus(Object*) override { return status; }
    const char* GetScriptName(Object*) override { return "Tower"; }
    // Never gives Tower, so the Tower class scheduled in the first test can only come from the
    // argument of CanAddComponent.
    ScriptingClassPtr GetScriptClass(Object*) override { return AsClass(g_Base); }
    const char* GetClassName(ScriptingClassPtr c) override { return reinterpret_cast<FakeClass*>(c)->name; }
    const char* GetClassNamespace(ScriptingClassPtr c) override
    {
        return reinterpret_cast<FakeClass*>(c)->ns;
    }
    void GetRequiredComponentTypes(ScriptingClassPtr c, dynamic_array<ScriptingClassPtr>& out) override
    {
        out.clear();
        // Other classes leave the list empty, which ends the chain of requirements at Base and
        // AudioSource.
        if (c == AsClass(g_Tower))
        {
            out.push_back(AsClass(g_Base));
            out.push_back(AsClass(g_AudioSource));
        }
    }
    static FakeClass& g_Audio() { return g_AudioSource; }
    Object* script = nullptr;
    int status = 0;
};
} // namespace

using ScriptedComponentTest = SceneTest;

TEST_F(ScriptedComponentTest, RequiredTypesOfAScriptAreCheckedAndInvalidScriptsRefused)
{
    FakeScripting fake;
    SetComponentScripting(&fake);
    GameObject& go = MakeObject("Turret");
    fake.script = &go; // any live object stands for the script object

    // The check schedules the script's requirements before the script itself.
    ComponentRequestList toAdd(kMemTempAlloc);
    ComponentRequestList pending(kMemTempAlloc);
    EngineString error;
    ASSERT_TRUE(CanAddComponent(go, 114, AsClass(g_Tower), toAdd, pending, error)) << error;
    ASSERT_EQ(toAdd.size(), 3u);
    // Base and Tower share class ID 114 and are told apart by scriptClass alone, so both values
    // are compared for them.
    EXPECT_EQ(toAdd[0].classID, 114);
    EXPECT_EQ(toAdd[0].scriptClass, AsClass(g_Base));
    EXPECT_EQ(toAdd[1].classID, 82);
    EXPECT_EQ(toAdd[2].classID, 114);
    EXPECT_EQ(toAdd[2].scriptClass, AsClass(g_Tower));

    struct Case
    {
        int status;
        const char* message;
    };
    const Case cases[] = {
        {-3, "Can't add script behaviour Tower. The scripts file name does not match the name of the class "
             "defined in the script!"},
        {-5, "Can't add script behaviour Tower. The script can't be an interface!"},
        {-4, "Can't add script behaviour Tower. The script class can't be abstract!"},
        {-1, "Script Tower has not finished compilation yet. Please wait until compilation of the script has "
             "finished and try again."},
        {-6, "Can't add script behaviour Tower. Generic PravikBehaviours are not supported!"},
        {-9, "Can't add script behaviour Tower. The script needs to derive from PravikBehaviour!"},
    };
    for (const Case& c : cases)
    {
        // The fake is already installed, so changing its status between calls is enough; the
        // object can serve all cases because each add is refused.
        fake.status = c.status;
        EngineString refusal;
        EXPECT_EQ(AddComponentByName(go, "Tower", refusal), nullptr);
        EXPECT_EQ(refusal, c.message);
    }
    SetComponentScripting(nullptr);
}

TEST_F(ScriptedComponentTest, AnAbstractRequiredEngineClassNamesTheClassesThatWouldDo)
{
    // Tower requires the abstract Collider2D: nothing is added, and the refusal
    // lists every concrete class derived from it, in class ID order.
    struct AbstractRequirement : FakeScripting
    {
        void GetRequiredComponentTypes(ScriptingClassPtr c, dynamic_array<ScriptingClassPtr>& out) override
        {
            out.clear();
            if (c == AsClass(g_Tower))
                out.push_back(AsClass(g_Collider2D));
        }
    } fake;
    SetComponentScripting(&fake);
    GameObject& go = MakeObject("Turret");
    fake.script = &go;
    // Counted after creation, so it includes what a new object already holds; an equal count
    // afterwards shows that no part of the request was carried out.
    int before = go.GetComponentCount();
    EngineString error;
    EXPECT_EQ(AddComponentByName(go, "Tower", error), nullptr);
    EXPECT_EQ(error, "Adding component failed. Add required component of type 'CircleCollider2D' or "
                     "'PolygonCollider2D' or 'BoxCollider2D' or 'EdgeCollider2D' to the game object 'Turret' "
                     "first.");
    EXPECT_EQ(go.GetComponentCount(), before);
    SetComponentScripting(nullptr);
}
