#pragma once
// TavroEngine.Experimental.Director.Playable: the managed face of a node of
// the director's playable graph. The node lives natively; this class adds
// identity, equality, argument checks and release. Script classes derive
// from it and override the four frame callbacks, which the director finds
// by name on the script's class.
#include <cstddef>
#include <cstdint>

#include "platform/pravik/Array.h"
#include "platform/pravik/Interfaces.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine::Experimental::Director
{

// The director's play states, passed through unchanged.
enum class PlayState : int32_t
{
    Paused = 0,
    Playing = 1,
};
PRAVIK_ENUM(PlayState);

// The frame record the director hands to PrepareFrame and ProcessFrame.
struct FrameInfo
{
    int32_t frameId;
    double time;
    double previousTime;
    double timeScale;
};
PRAVIK_VALUE_TYPE(FrameInfo);

// The fields the native side reads at fixed places (the node at byte 16),
// ahead of the disposable interface's table.
class PlayableFields : public pravik::Object
{
public:
    pravik::IntPtr m_Ptr; // the native node; zero when none or released
    int32_t m_UniqueId;
};

class Playable : public PlayableFields, public System::IDisposable
{
    PRAVIK_OBJECT(Playable, pravik::Object)
public:
    using PlayableList = System::Collections::Generic::List<Playable*>;

    // With its native node, and a fresh identity number.
    void Ctor() { Ctor(true); }
    // Engine-defined playables make their native node themselves.
    void Ctor(bool createNative);

    void ReleaseNative(bool disposing);
    void Dispose() override;
    // Lets go of the node; the director frees it on the main thread.
    void Finalize() override;

    int32_t GetHashCode() override { return m_UniqueId; }
    bool Equals(pravik::Object* other) override;
    static bool op_Equality(Playable* a, Playable* b) { return SameNativePlayable(a, b); }
    static bool op_Inequality(Playable* a, Playable* b) { return !SameNativePlayable(a, b); }
    // The bool test: not null and still holding its native node.
    static bool op_Implicit(Playable* p) { return !op_Equality(p, nullptr); }

    static bool HasNativePlayable(Playable* p);
    // Both without a node (null or released): equal; one: not; else the
    // identities of the two nodes.
    static bool SameNativePlayable(Playable* a, Playable* b);
    // NullReferenceException naming the argument when p == null.
    static bool EnsureValid(Playable* p, const char* argumentName);
    // -1 passes only with acceptAny; else 0 <= index < the input count, or
    // IndexOutOfRangeException.
    bool CheckInputIndex(int32_t index, bool acceptAny);
    bool CheckInputIndex(int32_t index) { return CheckInputIndex(index, false); }

    static bool Connect(Playable* source, Playable* target) { return Connect(source, target, -1, -1); }
    static bool Connect(Playable* source, Playable* target, int32_t sourceOutputPort,
                        int32_t targetInputPort);
    static void Disconnect(Playable* target, int32_t inputPort);
    float GetInputWeight(int32_t inputIndex);
    bool SetInputWeight(int32_t inputIndex, float weight);
    void GetInputs(PlayableList* list);
    void GetOutputs(PlayableList* list);

    // Bindings.
    static int32_t GenerateUniqueId();
    void InstantiateEnginePlayable();
    void ReleaseEnginePlayable();
    intptr_t GetUniqueIDInternal();
    static bool ConnectInternal(Playable* source, Playable* target, int32_t sourceOutputPort,
                                int32_t targetInputPort);
    static void DisconnectInternal(Playable* target, int32_t inputPort);
    bool SetInputWeightInternal(int32_t inputIndex, float weight);
    float GetInputWeightInternal(int32_t inputIndex);
    double get_time();
    void set_time(double value);
    PlayState get_state();
    void set_state(PlayState value);
    Playable* GetInput(int32_t inputPort);
    pravik::Array<Playable*>* GetInputs();
    int32_t get_inputCount();
    int32_t get_outputCount();
    void ClearInputs();
    Playable* GetOutput(int32_t outputPort);
    pravik::Array<Playable*>* GetOutputs();
    void GetInputsInternal(pravik::Object* list);
    void GetOutputsInternal(pravik::Object* list);

    // Empty here; the director calls a script class's overrides.
    virtual void PrepareFrame(FrameInfo info) { (void)info; }
    virtual void ProcessFrame(FrameInfo info, pravik::Object* playerData) { (void)info, (void)playerData; }
    virtual void OnSetTime(float localTime) { (void)localTime; }
    virtual void OnSetPlayState(PlayState newState) { (void)newState; }
};
static_assert(offsetof(PlayableFields, m_Ptr) == 16, "the native side reads the node at byte 16");

} // namespace TavroEngine::Experimental::Director
