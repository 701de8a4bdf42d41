#pragma once

#include <string>
#include <vector>

#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scripting/ScriptingTypes.h"
#include "tests/scripting/BehaviourAssembly.h"
#include "tests/scripting/ScriptingTestSupport.h"

class GameObject;
class PravikBehaviour;

// Runs the frame passes the player loop will run, in its order: the
// frame-start delayed calls (4), each fixed step (FixedUpdate, then 1),
// Update, the after-update calls (2), LateUpdate, 2 again, the end-of-frame
// calls (32). With phase notes on, each pass is noted in ManagedEvents() as
// "#<frame> <pass>" before it runs. The clock is its own: every frame lasts
// frameSeconds, one fixed step each unless a frame asks for more.
class FrameDriver : public DelayedCallClock
{
public:
    FrameDriver();
    ~FrameDriver() override;

    void RunFrame(int fixedSteps = 1);
    void RunFrames(int count);

    double GetFixedTime() override { return m_FixedTime; }
    double GetFrameTime() override { return m_Time; }
    double GetCurrentTime() override { return m_InFixedStep ? m_FixedTime : m_Time; }
    int32_t GetFrameCount() override { return m_Frame; }

    double frameSeconds = 0.25;
    bool notePhases = true;

private:
    void Phase(const char* name);

    DelayedCallManager* m_Calls = nullptr;
    double m_Time = 0;
    double m_FixedTime = 0;
    int32_t m_Frame = 0;
    bool m_InFixedStep = false;
};

// A script test: the fixture assemblies loaded through the managers file, a
// frame driver, and every game object, behaviour and script made meanwhile
// destroyed at the end.
class BehaviourTest : public ScriptingFileTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    template <class T> static ScriptingClassPtr Class() { return FromPravik(pravik::ClassOf<T>()); }
    // An active game object with a Transform.
    GameObject& MakeGameObject(const char* name);
    // Adds the script's behaviour the way AddComponent from a script does.
    PravikBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr klass);
    template <class T> PravikBehaviour* Add(GameObject& gameObject)
    {
        return AddScript(gameObject, Class<T>());
    }
    // Parents child's transform under parent's.
    static void SetParent(GameObject& child, GameObject& parent);
    // The destruction the engine runs for a game object: deactivation, the
    // components' will-destroy, then the objects, children first.
    static void DestroyGameObject(GameObject& gameObject);
    // The events that carry the prefix, with it removed.
    static std::vector<std::string> EventsOf(const std::string& gameObjectName);
    // Managed events of a game object with the frame phases in between.
    static std::vector<std::string> Timeline(const std::string& gameObjectName);

    FrameDriver* m_Driver = nullptr;
};
