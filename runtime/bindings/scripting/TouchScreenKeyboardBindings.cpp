// Natives of the managed TavroEngine.TouchScreenKeyboard: a keyboard record
// per managed keyboard, remembering how it was opened, over the shell's one
// on-screen keyboard. A keyboard without record answers "" and false.
#include <cstring>
#include <mutex>
#include <vector>

#include "runtime/bindings/scripting/ScreenKeyboards.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
// The managed options record, five words in order.
struct KeyboardArguments
{
    // Each option takes a full 32-bit word, the flags included; the constructor helper treats any
    // nonzero flag as true.
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};
// Scripts pass this record by reference, so a changed field size or added padding would shift what
// the native reads. The build stops instead.
static_assert(sizeof(KeyboardArguments) == 20);

// Lives from the constructor helper until Destroy or the queue drain. The managed object holds its
// address in the handle field, and a null field means there is no record.
struct KeyboardRecord
{
    int32_t keyboardType = 0;
    EngineString text;
    uint8_t autocorrection = 0;
    uint8_t multiline = 0;
    uint8_t secure = 0;
    uint8_t alert = 0;
    void* platformKeyboard = nullptr; // the shell's object, may be null
};

// The base class doubles as the do-nothing implementation, so g_Hooks always points at an object
// and callers need no null test.
IScreenKeyboards g_DefaultHooks;
IScreenKeyboards* g_Hooks = &g_DefaultHooks;

// Records the finaliser thread let go of; the shell's keyboard is the main
// thread's alone, so they are freed there.
std::mutex g_QueueMutex;
// Owns the records in it: their managed handles have already been cleared, so nothing else can
// free them. Access it with g_QueueMutex held.
std::vector<KeyboardRecord*> g_ReleaseQueue;

// The shell's object goes first because its address is kept in the record. Destroy is called on
// whichever hooks are installed at the time of freeing.
void FreeRecord(KeyboardRecord* record)
{
    if (record->platformKeyboard != nullptr)
        g_Hooks->Destroy(record->platformKeyboard);
    TavroDelete(record, kMemScriptingNativeRuntime);
}

// The receiver's record; null for a null object or a released keyboard.
KeyboardRecord* RecordOf(ScriptingObjectPtr self)
{
    // Draining here lets the receiver-based natives clear the backlog as they are used. Off the
    // main thread the call does nothing.
    ReleaseQueuedKeyboardRecords();
    return self != nullptr ? static_cast<KeyboardRecord*>(*ScriptingHandleFieldAddress(self)) : nullptr;
}

void TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self,
                                                                       const KeyboardArguments& arguments,
                                                                       ScriptingStringPtr text,
                                                                       ScriptingStringPtr placeholder)
{
    // Checked before anything is allocated, so a null receiver leaves no record or shell keyboard
    // behind.
    if (self == nullptr)
        ScriptingRaiseNullException("GetRef");
    ReleaseQueuedKeyboardRecords();
    auto* record = TavroNew<KeyboardRecord>(kMemScriptingNativeRuntime);
    record->keyboardType = static_cast<int32_t>(arguments.keyboardType);
    record->text = ScriptingStringToStdString(text);
    record->autocorrection = arguments.autocorrection != 0 ? 1 : 0;
    record->multiline = arguments.multiline != 0 ? 1 : 0;
    record->secure = arguments.secure != 0 ? 1 : 0;
    record->alert = arguments.alert != 0 ? 1 : 0;
    // Kept in a local so that the pointer passed to Create stays valid for the whole call. Unlike
    // the text, the placeholder is not remembered in the record.
    EngineString placeholderText = ScriptingStringToStdString(placeholder);
    // A null result is kept as it is and the record is still attached. The other natives then test
    // platformKeyboard and fall back to "" or false.
    record->platformKeyboard = g_Hooks->Create(
        record->keyboardType, record->autocorrection != 0, record->multiline != 0, record->secure != 0,
        record->alert != 0, record->text.c_str(), placeholderText.c_str());
    *ScriptingHandleFieldAddress(self) = record;
}

// May run on the main thread or on the finaliser's. The handle is cleared before the record is
// queued or freed, so a second call finds null and returns, and the same record is not released
// twice.
void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    void** field = ScriptingHandleFieldAddress(self);
    auto* record = static_cast<KeyboardRecord*>(*field);
    *field = nullptr;
    if (record == nullptr)
        return;
    if (!CurrentThreadIsMainThread())
    {
        // Off the main thread the record only changes owner. Neither it nor the shell's keyboard
        // is touched until a later drain on the main thread.
        std::lock_guard<std::mutex> lock(g_QueueMutex);
        g_ReleaseQueue.push_back(record);
        return;
    }
    // Older queued records are freed before this one.
    ReleaseQueuedKeyboardRecords();
    FreeRecord(record);
}

ScriptingStringPtr TouchScreenKeyboard_get_text(ScriptingObjectPtr self)
{
    KeyboardRecord* record = RecordOf(self);
    if (record == nullptr || record->platformKeyboard == nullptr)
        return ScriptingNewString("");
    // Reads the live text from the shell, not the text stored in the record, which stays as it was
    // at opening. The temporary string lasts until the managed string has been made.
    return ScriptingNewString(g_Hooks->GetText(record->platformKeyboard).c_str());
}

// Goes to the shell alone; the record's own text is not updated. Without a record or platform
// keyboard the new text is dropped.
void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    KeyboardRecord* record = RecordOf(self);
    if (record != nullptr && record->platformKeyboard != nullptr)
        g_Hooks->SetText(record->platformKeyboard, ScriptingStringToStdString(text));
}

// Has no receiver and so does not pass through RecordOf, which is why it drains the queue itself.
void TouchScreenKeyboard_set_hideInput(int32_t hidden)
{
    ReleaseQueuedKeyboardRecords();
    g_Hooks->SetInputHidden(hidden != 0);
}

// The tests run left to right, so the shell is asked only when both the record and its platform
// object exist. The result crosses to managed code as 1 or 0.
int32_t TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
{
    KeyboardRecord* record = RecordOf(self);
    return record != nullptr && record->platformKeyboard != nullptr &&
                   g_Hooks->IsActive(record->platformKeyboard)
               ? 1
               : 0;
}

void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, int32_t active)
{
    KeyboardRecord* record = RecordOf(self);
    if (record != nullptr && record->platformKeyboard != nullptr)
        g_Hooks->SetActive(record->platformKeyboard, active != 0);
}

int32_t TouchScreenKeyboard_get_done(ScriptingObjectPtr self)
{
    KeyboardRecord* record = RecordOf(self);
    return record != nullptr && record->platformKeyboard != nullptr &&
                   g_Hooks->IsDone(record->platformKeyboard)
               ? 1
               : 0;
}

// Reports 0 both for a keyboard that was not cancelled and for one that was never opened.
int32_t TouchScreenKeyboard_get_wasCanceled(ScriptingObjectPtr self)
{
    KeyboardRecord* record = RecordOf(self);
    return record != nullptr && record->platformKeyboard != nullptr &&
                   g_Hooks->WasCanceled(record->platformKeyboard)
               ? 1
               : 0;
}

const ScriptingBindingEntry kTouchScreenKeyboardBindings[] = {
    TAVRO_BINDING(TouchScreenKeyboard, TouchScreenKeyboard_InternalConstructorHelper),
    TAVRO_BINDING(TouchScreenKeyboard, Destroy),
    TAVRO_BINDING(TouchScreenKeyboard, get_text),
    TAVRO_BINDING(TouchScreenKeyboard, set_text),
    TAVRO_BINDING(TouchScreenKeyboard, set_hideInput),
    TAVRO_BINDING(TouchScreenKeyboard, get_active),
    TAVRO_BINDING(TouchScreenKeyboard, set_active),
    TAVRO_BINDING(TouchScreenKeyboard, get_done),
    TAVRO_BINDING(TouchScreenKeyboard, get_wasCanceled),
};
} // namespace

// Answering null here also keeps the natives from calling the per-keyboard defaults below, since
// they skip a record without a platform object.
void* IScreenKeyboards::Create(int32_t, bool, bool, bool, bool, const char*, const char*)
{
    return nullptr;
}
void IScreenKeyboards::Destroy(void*) {}
EngineString IScreenKeyboards::GetText(void*)
{
    return EngineString();
}
void IScreenKeyboards::SetText(void*, const EngineString&) {}
bool IScreenKeyboards::IsActive(void*)
{
    return false;
}
void IScreenKeyboards::SetActive(void*, bool) {}
bool IScreenKeyboards::IsDone(void*)
{
    return false;
}
bool IScreenKeyboards::WasCanceled(void*)
{
    return false;
}
void IScreenKeyboards::SetInputHidden(bool) {}

// Swaps the pointer only: existing records keep the platform objects they already have, and the
// previous implementation is not deleted.
void SetScreenKeyboards(IScreenKeyboards* hooks)
{
    g_Hooks = hooks != nullptr ? hooks : &g_DefaultHooks;
}

IScreenKeyboards& GetScreenKeyboards()
{
    return *g_Hooks;
}

void ReleaseQueuedKeyboardRecords()
{
    // Another thread may call this without harm; the records stay queued for the main thread.
    if (!CurrentThreadIsMainThread())
        return;
    // The queue is swapped into this local under the lock and freed after the lock is released. A
    // finaliser is then not held up by the shell's Destroy, and a Destroy that led back here would
    // not lock the same mutex twice.
    std::vector<KeyboardRecord*> released;
    {
        std::lock_guard<std::mutex> lock(g_QueueMutex);
        if (g_ReleaseQueue.empty())
            return;
        released.swap(g_ReleaseQueue);
    }
    for (KeyboardRecord* record : released)
        FreeRecord(record);
}

// Takes the lock, so it can be called from any thread; the number may be out of date once it
// returns.
size_t GetQueuedKeyboardRecordCount()
{
    std::lock_guard<std::mutex> lock(g_QueueMutex);
    return g_ReleaseQueue.size();
}

ScriptingBindingTable GetTouchScreenKeyboardBindings()
{
    return {kTouchScreenKeyboardBindings,
            int(sizeof(kTouchScreenKeyboardBindings) / sizeof(kTouchScreenKeyboardBindings[0]))};
}
