/*
 * Managed side of a playable node whose state and connections live in the engine's native code.
 * Public methods check their arguments where a check is made here, then pass through thin wrappers
 * to Binding objects, each tied to a native function by its signature text. The constructor can
 * create the native node, and Dispose or the finaliser releases it and clears m_Ptr. From then on
 * the object counts as having no node, which the equality and validity checks treat like null. The
 * tables describe the same members to the runtime's metadata.
 */
#include "managed/engine/events/Playable.h"

#include <string>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Gc.h"

namespace TavroEngine::Experimental::Director
{

namespace
{
using PlayableList = Playable::PlayableList;

// Joins string literals at compile time, so the argument must itself be a literal.
#define TAVRO_PLAYABLE_BINDING(signature) "TavroEngine.Experimental.Director.Playable::" signature
// Each text is the key of a native function: managed type names in full, parameters separated by
// commas without spaces. Instance methods take the Playable as first C++ parameter but do not show
// it in the text, as in "GetInput(System.Int32)"; the static ConnectInternal and
// DisconnectInternal list it. The template signature has to change together with the text, because
// nothing here compares the two.
Binding<int32_t()> s_GenerateUniqueId(TAVRO_PLAYABLE_BINDING("GenerateUniqueId()"));
Binding<void(Playable*)> s_InstantiateEnginePlayable(TAVRO_PLAYABLE_BINDING("InstantiateEnginePlayable()"));
Binding<void(Playable*)> s_ReleaseEnginePlayable(TAVRO_PLAYABLE_BINDING("ReleaseEnginePlayable()"));
// Pointer-wide, unlike the 32-bit number from GenerateUniqueId; the two are separate identities
// and must not be mixed.
Binding<intptr_t(Playable*)> s_GetUniqueIDInternal(TAVRO_PLAYABLE_BINDING("GetUniqueIDInternal()"));
Binding<bool(Playable*, Playable*, int32_t, int32_t)> s_ConnectInternal(TAVRO_PLAYABLE_BINDING(
    "ConnectInternal(TavroEngine.Experimental.Director.Playable,TavroEngine.Experimental.Director.Playable,"
    "System.Int32,System.Int32)"));
Binding<void(Playable*, int32_t)> s_DisconnectInternal(
    TAVRO_PLAYABLE_BINDING("DisconnectInternal(TavroEngine.Experimental.Director.Playable,System.Int32)"));
Binding<bool(Playable*, int32_t, float)>
    s_SetInputWeightInternal(TAVRO_PLAYABLE_BINDING("SetInputWeightInternal(System.Int32,System.Single)"));
Binding<float(Playable*, int32_t)>
    s_GetInputWeightInternal(TAVRO_PLAYABLE_BINDING("GetInputWeightInternal(System.Int32)"));
Binding<double(Playable*)> s_GetTime(TAVRO_PLAYABLE_BINDING("get_time()"));
Binding<void(Playable*, double)> s_SetTime(TAVRO_PLAYABLE_BINDING("set_time(System.Double)"));
Binding<PlayState(Playable*)> s_GetState(TAVRO_PLAYABLE_BINDING("get_state()"));
Binding<void(Playable*, PlayState)>
    s_SetState(TAVRO_PLAYABLE_BINDING("set_state(TavroEngine.Experimental.Director.PlayState)"));
Binding<Playable*(Playable*, int32_t)> s_GetInput(TAVRO_PLAYABLE_BINDING("GetInput(System.Int32)"));
Binding<pravik::Array<Playable*>*(Playable*)> s_GetInputs(TAVRO_PLAYABLE_BINDING("GetInputs()"));
Binding<int32_t(Playable*)> s_GetInputCount(TAVRO_PLAYABLE_BINDING("get_inputCount()"));
Binding<int32_t(Playable*)> s_GetOutputCount(TAVRO_PLAYABLE_BINDING("get_outputCount()"));
Binding<void(Playable*)> s_ClearInputs(TAVRO_PLAYABLE_BINDING("ClearInputs()"));
Binding<Playable*(Playable*, int32_t)> s_GetOutput(TAVRO_PLAYABLE_BINDING("GetOutput(System.Int32)"));
Binding<pravik::Array<Playable*>*(Playable*)> s_GetOutputs(TAVRO_PLAYABLE_BINDING("GetOutputs()"));
// The list is passed as a plain System.Object, so the native side gets no element type from the
// signature.
Binding<void(Playable*, pravik::Object*)>
    s_GetInputsInternal(TAVRO_PLAYABLE_BINDING("GetInputsInternal(System.Object)"));
Binding<void(Playable*, pravik::Object*)>
    s_GetOutputsInternal(TAVRO_PLAYABLE_BINDING("GetOutputsInternal(System.Object)"));
#undef TAVRO_PLAYABLE_BINDING

constexpr uint16_t kPublic = pravik::kMethodPublic;
constexpr uint16_t kVirtual = pravik::kMethodPublic | pravik::kMethodVirtual;
// Property accessors and operators carry the special-name flag in .NET metadata, which is how
// reflection tells them from ordinary methods.
constexpr uint16_t kAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
constexpr uint16_t kStatic = pravik::kMethodPublic | pravik::kMethodStatic;
constexpr uint16_t kPrivate = pravik::kMethodPrivate;

const pravik::EnumValue kPlayStateNames[] = {{"Paused", 0}, {"Playing", 1}};

pravik::FieldInfo kFrameInfoFields[] = {
    PRAVIK_FIELD(FrameInfo, frameId, pravik::kFieldPublic),
    PRAVIK_FIELD(FrameInfo, time, pravik::kFieldPublic),
    PRAVIK_FIELD(FrameInfo, previousTime, pravik::kFieldPublic),
    PRAVIK_FIELD(FrameInfo, timeScale, pravik::kFieldPublic),
};

pravik::FieldInfo kPlayableFields[] = {
    PRAVIK_FIELD(Playable, m_Ptr, pravik::kFieldAssembly),
    PRAVIK_FIELD(Playable, m_UniqueId, pravik::kFieldPrivate),
};
// Overloaded members need the casts: without one, the address of Ctor, Connect, GetInputs or
// GetOutputs would be ambiguous. PRAVIK_METHOD_AS also gives the metadata name separately, since a
// constructor is called ".ctor" there and Ctor here.
pravik::MethodInfo kPlayableMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Playable::*)()>(&Playable::Ctor),
                     kPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD_AS(".ctor", static_cast<void (Playable::*)(bool)>(&Playable::Ctor),
                     kPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName),
    PRAVIK_METHOD(Playable, Dispose, kVirtual),
    PRAVIK_METHOD(Playable, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(Playable, GetHashCode, kVirtual),
    PRAVIK_METHOD(Playable, Equals, kVirtual),
    PRAVIK_METHOD(Playable, op_Equality, kStatic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Playable, op_Inequality, kStatic | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Playable, op_Implicit, kStatic | pravik::kMethodSpecialName),
    PRAVIK_METHOD_AS("Connect", static_cast<bool (*)(Playable*, Playable*)>(&Playable::Connect), kStatic),
    PRAVIK_METHOD_AS("Connect",
                     static_cast<bool (*)(Playable*, Playable*, int32_t, int32_t)>(&Playable::Connect),
                     kStatic),
    PRAVIK_METHOD(Playable, Disconnect, kStatic),
    PRAVIK_METHOD(Playable, GetInputWeight, kPublic),
    PRAVIK_METHOD(Playable, SetInputWeight, kPublic),
    PRAVIK_METHOD_AS("GetInputs", static_cast<void (Playable::*)(PlayableList*)>(&Playable::GetInputs),
                     kPublic),
    PRAVIK_METHOD_AS("GetOutputs", static_cast<void (Playable::*)(PlayableList*)>(&Playable::GetOutputs),
                     kPublic),
    PRAVIK_METHOD(Playable, get_time, kAccessor),
    PRAVIK_METHOD(Playable, set_time, kAccessor),
    PRAVIK_METHOD(Playable, get_state, kAccessor),
    PRAVIK_METHOD(Playable, set_state, kAccessor),
    PRAVIK_METHOD(Playable, GetInput, kPublic),
    PRAVIK_METHOD_AS("GetInputs",
                     static_cast<pravik::Array<Playable*>* (Playable::*)()>(&Playable::GetInputs), kPublic),
    PRAVIK_METHOD(Playable, get_inputCount, kAccessor),
    PRAVIK_METHOD(Playable, get_outputCount, kAccessor),
    PRAVIK_METHOD(Playable, ClearInputs, kPublic),
    PRAVIK_METHOD(Playable, GetOutput, kPublic),
    PRAVIK_METHOD_AS("GetOutputs",
                     static_cast<pravik::Array<Playable*>* (Playable::*)()>(&Playable::GetOutputs), kPublic),
    PRAVIK_METHOD(Playable, PrepareFrame, kVirtual),
    PRAVIK_METHOD(Playable, ProcessFrame, kVirtual),
    PRAVIK_METHOD(Playable, OnSetTime, kVirtual),
    PRAVIK_METHOD(Playable, OnSetPlayState, kVirtual),
    PRAVIK_METHOD(Playable, GenerateUniqueId, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(Playable, InstantiateEnginePlayable, kPrivate),
    PRAVIK_METHOD(Playable, ReleaseEnginePlayable, kPrivate),
    PRAVIK_METHOD(Playable, GetUniqueIDInternal, kPrivate),
};
const pravik::ClassGetter kPlayableInterfaces[] = {&pravik::ClassOf<System::IDisposable>};

// Marked noreturn because CheckInputIndex ends in a call to it, with no return statement after.
[[noreturn]] void RaiseIndexOutOfRange(const std::string& message)
{
    pravik::ThrowManaged(pravik::NewException<System::IndexOutOfRangeException>(message.c_str()));
}
} // namespace

PRAVIK_DEFINE_ENUM(PlayState, {.image = kEngineImage,
                               .nameSpace = "TavroEngine.Experimental.Director",
                               .name = "PlayState",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kPlayStateNames});
// Sequential layout keeps the fields in their declared order, so reordering them changes the
// layout of the struct in memory.
PRAVIK_DEFINE_VALUE_TYPE(FrameInfo,
                         {.image = kEngineImage,
                          .nameSpace = "TavroEngine.Experimental.Director",
                          .name = "FrameInfo",
                          .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeSequentialLayout,
                          .fields = kFrameInfoFields});
// The finaliser flag goes with Finalize, which releases the node of an object that was dropped
// without Dispose.
PRAVIK_DEFINE_CLASS(Playable, {.image = kEngineImage,
                               .nameSpace = "TavroEngine.Experimental.Director",
                               .name = "Playable",
                               .interfaces = kPlayableInterfaces,
                               .fields = kPlayableFields,
                               .methods = kPlayableMethods,
                               .needsFinalizer = true});

// m_Ptr is cleared before the native call, so the object holds no node until one has been created.
// The managed id is drawn in both cases; with createNative false the object stays without a node
// and compares equal to null in SameNativePlayable.
void Playable::Ctor(bool createNative)
{
    pravik::Object::Ctor();
    m_Ptr.m_value = nullptr;
    m_UniqueId = GenerateUniqueId();
    if (createNative)
        InstantiateEnginePlayable();
}

// Both ways of release do the same work, so the flag is not used.
void Playable::ReleaseNative(bool disposing)
{
    (void)disposing;
    // The native function receives this object, not the pointer, so m_Ptr must keep its value
    // until the call has returned. Clearing it afterwards makes HasNativePlayable answer false.
    ReleaseEnginePlayable();
    m_Ptr.m_value = nullptr;
}

void Playable::Dispose()
{
    ReleaseNative(true);
    // Comes after the release: if that throws, the finaliser is still due and can try again.
    pravik::gc::SuppressFinalize(this);
}

// Runs only for objects whose finaliser Dispose has not suppressed. The base finaliser runs even
// when the release throws.
void Playable::Finalize()
{
    // On the collector's finaliser thread: the native side only queues the
    // node, which the director frees on the main thread.
    pravik::TryFinally([this] { ReleaseNative(false); }, [this] { pravik::Object::Finalize(); });
}

// As gives null for an object of another class, and SameNativePlayable handles null, so no type
// test is needed first.
bool Playable::Equals(pravik::Object* other)
{
    return SameNativePlayable(this, pravik::As<Playable>(other));
}

// A null argument is stopped by NotNull and does not count as "no node", unlike in
// SameNativePlayable.
bool Playable::HasNativePlayable(Playable* p)
{
    return pravik::NotNull(p)->m_Ptr.m_value != nullptr;
}

// Null and released are one and the same state here: two such arguments are equal, and one of them
// against a live node is not. Only when both have a node are the native ids compared, so the
// native side is never asked about a null or released object.
bool Playable::SameNativePlayable(Playable* a, Playable* b)
{
    bool aNone = a == nullptr || a->m_Ptr.m_value == nullptr;
    bool bNone = b == nullptr || b->m_Ptr.m_value == nullptr;
    if (aNone || bNone)
        return aNone == bNone;
    // The whole identity: the native side's is pointer-wide, and two nodes
    // must not compare equal on their low halves alone.
    return a->GetUniqueIDInternal() == b->GetUniqueIDInternal();
}

// Gives true or throws, never false, so callers can ignore the result. With "source" as the name,
// the message reads "The playable argument 'source' is null or released."
bool Playable::EnsureValid(Playable* p, const char* argumentName)
{
    // Comparing through the operator, not the raw pointer, is what lets a released playable be
    // caught along with null.
    if (op_Equality(p, nullptr))
    {
        std::string message =
            std::string("The playable argument '") + argumentName + "' is null or released.";
        pravik::ThrowManaged(pravik::NewException<System::NullReferenceException>(message.c_str()));
    }
    return true;
}

// Like EnsureValid, it returns true or throws. With three inputs, index 2 passes and 3 throws
// "Input index 3 is out of range: the playable has 3 inputs."
bool Playable::CheckInputIndex(int32_t index, bool acceptAny)
{
    // Must come before the negative test, which would otherwise reject -1. It also returns without
    // fetching the inputs.
    if (index == -1 && acceptAny)
        return true;
    if (index < 0)
        RaiseIndexOutOfRange("A playable input index cannot be negative.");
    pravik::Array<Playable*>* inputs = pravik::NotNull(GetInputs());
    // The cast matches the unsigned length and cannot wrap, as negative values have been thrown
    // out above.
    if (static_cast<uint32_t>(index) < inputs->Length())
        return true;
    RaiseIndexOutOfRange("Input index " + std::to_string(index) + " is out of range: the playable has " +
                         std::to_string(inputs->Length()) + " inputs.");
}

// Either port may be -1, which passes the check and reaches the native side unchanged. The result
// is the native side's answer; bad arguments throw before the connection is tried.
bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    EnsureValid(source, "source");
    source->CheckInputIndex(sourceOutputPort, true);
    pravik::NotNull(target)->CheckInputIndex(targetInputPort, true);
    return ConnectInternal(source, target, sourceOutputPort, targetInputPort);
}

void Playable::Disconnect(Playable* target, int32_t inputPort)
{
    EnsureValid(target, "target");
    // Unlike Connect, -1 is refused here: a disconnect has to name one existing input.
    target->CheckInputIndex(inputPort, false);
    DisconnectInternal(target, inputPort);
}

float Playable::GetInputWeight(int32_t inputIndex)
{
    CheckInputIndex(inputIndex);
    return GetInputWeightInternal(inputIndex);
}

// Only the index is checked; the weight goes to the native side as given, with no clamping. Each
// check fetches the whole input array, which counts when weights are set every frame.
bool Playable::SetInputWeight(int32_t inputIndex, float weight)
{
    CheckInputIndex(inputIndex);
    return SetInputWeightInternal(inputIndex, weight);
}

// Refills the caller's list, so one list can serve many calls, where the overload without
// parameters returns an array. Clearing first keeps entries of an earlier call out of the result,
// and a null list is stopped before the native side sees it.
void Playable::GetInputs(PlayableList* list)
{
    pravik::NotNull(list)->Clear();
    GetInputsInternal(list);
}

void Playable::GetOutputs(PlayableList* list)
{
    pravik::NotNull(list)->Clear();
    GetOutputsInternal(list);
}

int32_t Playable::GenerateUniqueId()
{
    return s_GenerateUniqueId();
}
void Playable::InstantiateEnginePlayable()
{
    s_InstantiateEnginePlayable(this);
}
void Playable::ReleaseEnginePlayable()
{
    s_ReleaseEnginePlayable(this);
}
intptr_t Playable::GetUniqueIDInternal()
{
    return s_GetUniqueIDInternal(this);
}
bool Playable::ConnectInternal(Playable* source, Playable* target, int32_t sourceOutputPort,
                               int32_t targetInputPort)
{
    return s_ConnectInternal(source, target, sourceOutputPort, targetInputPort);
}
void Playable::DisconnectInternal(Playable* target, int32_t inputPort)
{
    s_DisconnectInternal(target, inputPort);
}
bool Playable::SetInputWeightInternal(int32_t inputIndex, float weight)
{
    return s_SetInputWeightInternal(this, inputIndex, weight);
}
float Playable::GetInputWeightInternal(int32_t inputIndex)
{
    return s_GetInputWeightInternal(this, inputIndex);
}
double Playable::get_time()
{
    return s_GetTime(this);
}
void Playable::set_time(double value)
{
    s_SetTime(this, value);
}
PlayState Playable::get_state()
{
    return s_GetState(this);
}
void Playable::set_state(PlayState value)
{
    s_SetState(this, value);
}
// The port is passed on without CheckInputIndex, so the native side decides what a port out of
// range gives. The same holds for GetOutput.
Playable* Playable::GetInput(int32_t inputPort)
{
    return s_GetInput(this, inputPort);
}
// CheckInputIndex takes the length of this array as its bound, so the range it accepts follows the
// native node's current inputs.
pravik::Array<Playable*>* Playable::GetInputs()
{
    return s_GetInputs(this);
}
int32_t Playable::get_inputCount()
{
    return s_GetInputCount(this);
}
int32_t Playable::get_outputCount()
{
    return s_GetOutputCount(this);
}
void Playable::ClearInputs()
{
    s_ClearInputs(this);
}
Playable* Playable::GetOutput(int32_t outputPort)
{
    return s_GetOutput(this, outputPort);
}
pravik::Array<Playable*>* Playable::GetOutputs()
{
    return s_GetOutputs(this);
}
// Does not clear the list; the public GetInputs does that before calling.
void Playable::GetInputsInternal(pravik::Object* list)
{
    s_GetInputsInternal(this, list);
}
void Playable::GetOutputsInternal(pravik::Object* list)
{
    s_GetOutputsInternal(this, list);
}

} // namespace TavroEngine::Experimental::Director
