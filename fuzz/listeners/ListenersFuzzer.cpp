// Builds a script event's stored listener records from the input, as a scene
// or bundle file could hold them (any target of a small set or none, any
// method name, mode, state and arguments), rebuilds its calls as after a load
// and raises it twice. Only methods offered as listener targets may run, with
// arguments of their own parameter types.

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "managed/engine/events/ScriptEvent.h"
#include "platform/pravik/GCHandle.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

namespace ListenersFuzz
{
int g_Calls = 0;

class Target final : public TavroEngine::Object
{
    PRAVIK_OBJECT(Target, TavroEngine::Object)
public:
    void None() { ++g_Calls; }
    void Int(int32_t) { ++g_Calls; }
    void Float(float) { ++g_Calls; }
    void Text(System::String*) { ++g_Calls; }
    void Flag(bool) { ++g_Calls; }
    void Take(Target* other)
    {
        // A stored object of another class reaches the method as null.
        if (other != nullptr && other->GetClass() != pravik::ClassOf<Target>())
            std::abort();
        ++g_Calls;
    }
    // Not offered to stored records: data naming it must not reach it.
    void Hidden(int32_t) { std::abort(); }
};

namespace
{
pravik::MethodInfo kTargetMethods[] = {
    PRAVIK_METHOD_ATTR("None", &Target::None, pravik::kMethodPublic, TavroEngine::kListenerTarget),
    PRAVIK_METHOD_ATTR("Int", &Target::Int, pravik::kMethodPrivate, TavroEngine::kListenerTarget),
    PRAVIK_METHOD_ATTR("Float", &Target::Float, pravik::kMethodPrivate, TavroEngine::kListenerTarget),
    PRAVIK_METHOD_ATTR("Text", &Target::Text, pravik::kMethodPrivate, TavroEngine::kListenerTarget),
    PRAVIK_METHOD_ATTR("Flag", &Target::Flag, pravik::kMethodPrivate, TavroEngine::kListenerTarget),
    PRAVIK_METHOD_ATTR("Take", &Target::Take, pravik::kMethodPrivate, TavroEngine::kListenerTarget),
    PRAVIK_METHOD(Target, Hidden, pravik::kMethodPublic),
};
} // namespace
} // namespace ListenersFuzz

PRAVIK_DEFINE_CLASS(ListenersFuzz::Target, {.image = "Tests.dll",
                                            .nameSpace = "ListenersFuzz",
                                            .name = "Target",
                                            .methods = ListenersFuzz::kTargetMethods});

namespace ListenersFuzz
{
namespace
{
using TavroEngine::ListenerArgumentMode;
using TavroEngine::ListenerCallState;
using TavroEngine::PersistentListener;

int Quiet(int, const char*, va_list)
{
    return 0;
}
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

// Reads the input front to back; past its end every read is zero.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int32_t Int()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(Byte()) << (8 * i);
        return int32_t(value);
    }
    // Short texts, mostly of the names the target has.
    System::String* Text()
    {
        static const char* const kNames[] = {"None",
                                             "Int",
                                             "Float",
                                             "Text",
                                             "Flag",
                                             "Take",
                                             "Hidden",
                                             "",
                                             "ListenersFuzz.Target, Tests",
                                             "TavroEngine.Object, TavroEngine",
                                             "System.String, mscorlib"};
        uint8_t pick = Byte();
        if (pick < 2 * std::size(kNames))
            return pick % 2 == 0 ? System::String::New(kNames[pick / 2]) : nullptr;
        std::string text;
        for (uint8_t n = Byte() % 24; n > 0; --n)
            text.push_back(char(Byte()));
        return System::String::New(text.c_str());
    }
};

struct Fixture
{
    TavroEngine::Object* objects[3];
};

Fixture* Start()
{
    SetConsoleOutputHook(&Quiet);
    SetLogMessageCallback(&QuietReport);
    static const EngineLibraryStartUp libraries[] = {ScriptingStartUp(), ScriptingBindingsStartUp(),
                                                     SceneBindingsStartUp(), ManagedRuntimeStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
        return nullptr;
    auto* fixture = new Fixture;
    auto* holder = pravik::Array<pravik::Object*>::New(3);
    for (int i = 0; i < 3; ++i)
    {
        // Two live targets and one whose engine object is gone.
        auto* target = static_cast<Target*>(pravik::AllocateObject(pravik::ClassOf<Target>()));
        target->m_InstanceID = 10 + i;
        target->m_CachedPtr.m_value = i < 2 ? reinterpret_cast<void*>(0x1000) : nullptr;
        holder->Data()[i] = target;
        fixture->objects[i] = target;
    }
    pravik::GCHandleNew(holder, pravik::GCHandleKind::Normal);
    return fixture;
}
} // namespace
} // namespace ListenersFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ListenersFuzz;
    static Fixture* const fixture = Start();
    if (fixture == nullptr)
        return 0;
    Reader in{data, size};
    auto* ev = pravik::New<TavroEngine::ScriptEvent<int32_t>>();
    auto* entries = ev->m_StoredListeners->m_Entries;
    for (int records = in.Byte() % 6; records > 0; --records)
    {
        auto* record = pravik::New<PersistentListener>();
        uint8_t target = in.Byte() % 4;
        record->m_TargetObject = target < 3 ? fixture->objects[target] : nullptr;
        record->m_Method = in.Text();
        record->m_ArgumentMode = ListenerArgumentMode(in.Byte() % 2 ? in.Byte() % 8 : in.Int());
        record->m_State = ListenerCallState(in.Byte() % 2 ? in.Byte() % 3 : in.Int());
        // The reader always fills a record's arguments; only code leaves
        // them out (and then gets a null-reference error for modes 2 to 6).
        TavroEngine::ListenerArguments* arguments = record->m_Arguments;
        arguments->m_IntArgument = in.Int();
        int32_t bits = in.Int();
        std::memcpy(&arguments->m_FloatArgument, &bits, sizeof(bits));
        arguments->m_StringArgument = in.Text();
        arguments->m_BoolArgument = in.Byte() % 2;
        uint8_t object = in.Byte() % 4;
        arguments->m_ObjectArgument = object < 3 ? fixture->objects[object] : nullptr;
        arguments->m_ObjectArgumentAssemblyTypeName = in.Text();
        entries->Add(in.Byte() % 7 == 0 ? nullptr : record);
    }
    if (in.Byte() % 9 == 0)
        ev->m_StoredListeners->m_Entries = nullptr;
    if (in.Byte() % 11 == 0)
        ev->m_StoredListeners = nullptr;
    ev->OnAfterDeserialize();
    ev->Invoke(in.Int());
    ev->Invoke(0);
    return 0;
}
