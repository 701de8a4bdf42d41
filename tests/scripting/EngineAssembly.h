#pragma once
// A small stand-in for the engine's managed assembly ("TavroEngine.dll") and a
// game assembly ("Assembly - Game.dll"), written the way managed code is: the
// engine-object base with its two native fields, a few engine classes, the
// stack-trace utility and the exception catcher the bridge calls, and classes
// with start-up methods that record what ran.
#include <functional>
#include <string>
#include <vector>

#include "platform/pravik/Exception.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

// What the fixture's managed methods did, in order.
std::vector<std::string>& ManagedEvents();
// What EngineStartup.Grows does besides noting itself (nothing when empty).
std::function<void()>& StartupSideEffect();

namespace TavroEngine
{

class Object : public pravik::Object
{
    PRAVIK_OBJECT(Object, pravik::Object)
public:
    int32_t m_InstanceID;
    pravik::IntPtr m_CachedPtr;
};

class Component : public Object
{
    PRAVIK_OBJECT(Component, Object)
};

class Transform : public Component
{
    PRAVIK_OBJECT(Transform, Component)
};

class Behaviour : public Component
{
    PRAVIK_OBJECT(Behaviour, Component)
};

class PravikBehaviour : public Behaviour
{
    PRAVIK_OBJECT(PravikBehaviour, Behaviour)
};

class TextAsset : public Object
{
    PRAVIK_OBJECT(TextAsset, Object)
};

// Named like an engine class but no engine object: never that class's wrapper.
class GameObject : public pravik::Object
{
    PRAVIK_OBJECT(GameObject, pravik::Object)
};

// A script-message parameter type.
class Collision : public pravik::Object
{
    PRAVIK_OBJECT(Collision, pravik::Object)
};

// Kept by a native GC-handle slot, whose address the first field holds: that
// field is what makes the class fit for the slot, since the address is
// written at byte 16 whatever the class's size.
class HandleHeld : public pravik::Object
{
    PRAVIK_OBJECT(HandleHeld, pravik::Object)
public:
    pravik::IntPtr m_Slot;
};

class TavroException : public System::Exception
{
    PRAVIK_OBJECT(TavroException, System::Exception)
};

// Steers what the stack-trace utility does; tests set and restore it.
struct StackTraceBehaviour
{
    const char* trace = "at Game.Update ()";
    bool extractThrows = false;
    bool postprocessThrows = false;
    bool exceptionTextThrows = false;
    // A native report from inside ExtractStackTrace (what a managed log call does).
    const char* reportFromInside = nullptr;
};
StackTraceBehaviour& CurrentStackTraceBehaviour();

class StackTraceUtility : public pravik::Object
{
    PRAVIK_OBJECT(StackTraceUtility, pravik::Object)
public:
    static System::String* ExtractStackTrace();
    // "[post] " + the text.
    static System::String* PostprocessStacktrace(System::String* text, bool stripEngineInternals);
    static void ExtractStringFromExceptionInternal(pravik::Object* exception, System::String*& message,
                                                   System::String*& stackTrace);
    static void SetProjectFolder(System::String* folder);
    static int32_t s_ProjectFolderCalls;
};

class UnhandledExceptionHandler : public pravik::Object
{
    PRAVIK_OBJECT(UnhandledExceptionHandler, pravik::Object)
public:
    static void RegisterUECatcher();
    static int32_t s_Registered;
};

// Overloads: the class table takes the first declared one.
class SetupCoroutine : public pravik::Object
{
    PRAVIK_OBJECT(SetupCoroutine, pravik::Object)
public:
    static pravik::Object* InvokeMember(pravik::Object* behaviour, System::String* name,
                                        pravik::Object* argument);
    static pravik::Object* InvokeMemberShort(pravik::Object* behaviour);
};

// The engine's own start-up methods.
class EngineStartup : public pravik::Object
{
    PRAVIK_OBJECT(EngineStartup, pravik::Object)
public:
    static void BeforeScene();
    static void AfterScene();
    static void Throws();
    static void Grows();
    void Instance();
    static void WithParameter(int32_t value);
};

} // namespace TavroEngine

namespace game
{

// A user script.
class Enemy : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Enemy, TavroEngine::PravikBehaviour)
public:
    int32_t m_Health;
};

// Plain methods for calls with arguments and results.
class Scorer : public pravik::Object
{
    PRAVIK_OBJECT(Scorer, pravik::Object)
public:
    static int32_t Add(int32_t a, int32_t b);
    static bool IsPositive(int32_t value);
    // Throws InvalidOperationException "no score".
    static bool Fails();
    // m_Base scaled by the factor, plus the text's length.
    int32_t Bonus(float factor, System::String* text);
    int32_t m_Base;
};

class GameStartup : public pravik::Object
{
    PRAVIK_OBJECT(GameStartup, pravik::Object)
public:
    static void BeforeScene();
    static void AfterScene();
};

// The same namespace and name in the core library and in the game assembly.
class ShadowedInGame : public pravik::Object
{
    PRAVIK_OBJECT(ShadowedInGame, pravik::Object)
public:
    static void Run();
};
class ShadowedInCore : public pravik::Object
{
    PRAVIK_OBJECT(ShadowedInCore, pravik::Object)
public:
    static void Run();
};

} // namespace game
