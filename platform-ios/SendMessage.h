#pragma once

#include <cstdint>
#include <string>

#include "runtime/foundation/containers/dynamic_array.h"
// The digests are the foundation's (ComputeSHA1Hex).
#include "runtime/foundation/system/SHA1.h"
#include "runtime/foundation/threads/Mutex.h"
#include "runtime/scripting/ScriptingTypes.h"

// Native plug-ins talk to game scripts by naming a game object, a method and
// a text message. TavroSendMessage copies the message into the one queue of
// the process on the calling thread; the player loop delivers what is queued
// on the main thread, once per frame.

// An owned byte string: length bytes and a terminating NUL; no buffer when empty.
class SendMessageString
{
public:
    SendMessageString() = default;
    explicit SendMessageString(const char* text);
    SendMessageString(const char* bytes, uint32_t length);
    SendMessageString(const SendMessageString& other);
    SendMessageString& operator=(const SendMessageString& other);
    ~SendMessageString();

    uint32_t GetLength() const { return m_Length; }
    // Never null: an empty string gives "".
    const char* c_str() const { return m_Data != nullptr ? m_Data : ""; }

private:
    void Assign(const char* bytes, uint32_t length);
    void Free();

    uint32_t m_Length = 0;
    char* m_Data = nullptr;
};

enum SendMessageValueKind : int32_t
{
    kSendMessageNone = 1,
    kSendMessageInteger = 2,
    kSendMessageFloat = 3,
    kSendMessageText = 4,
    kSendMessageArray = 5,
};

// A tagged value; copies are deep.
struct SendMessageValue
{
    SendMessageValue() = default;
    SendMessageValue(const SendMessageValue& other);
    SendMessageValue& operator=(const SendMessageValue& other);
    ~SendMessageValue();

    // Replaces the elements with count default values.
    void ResizeElements(int32_t newCount);

    int32_t kind = kSendMessageNone;
    int32_t integer = 0;
    float floatValue = 0.0f;
    SendMessageString text;
    int32_t count = 0;
    SendMessageValue* elements = nullptr; // count values, null when count is 0

private:
    void CopyFrom(const SendMessageValue& other);
    void FreeElements();
};

struct SendMessageEntry
{
    SendMessageString objectName;
    SendMessageString methodName;
    SendMessageValue value;
};

// The queue: a recursive mutex and the entries in arrival order.
class SendMessageQueue
{
public:
    // Copies count entries to the end, under the mutex.
    void Append(const SendMessageEntry* entries, int32_t count);
    // Main thread: delivers what was queued when the pass began and what
    // those deliveries send; anything sent by the latter waits for the next
    // frame, so a handler that sends again cannot hold the frame forever.
    void DispatchAll();
    int32_t GetCount();

    // How one entry reaches the scripts: the object by name or hierarchy
    // path, then its behaviours' methods of that name. Tests replace it;
    // null restores it.
    using DeliverFunction = void (*)(const SendMessageEntry& entry);
    void SetDeliverFunction(DeliverFunction deliver);
    static void DeliverToScripts(const SendMessageEntry& entry);

private:
    Mutex m_Mutex;
    DeliverFunction m_Deliver = &DeliverToScripts;
    dynamic_array<SendMessageEntry> m_Entries{kMemManager};
};

// Made once, on the first call from any thread; never destroyed.
SendMessageQueue& GetSendMessageQueue();

// A managed object for a value: boxed integer or float, string, array of the
// converted elements; null for kind none and past 10 levels of nesting.
ScriptingObjectPtr SendMessageValueToScripting(const SendMessageValue& value);

void CopyMatrix4x4f(const float* source, float* destination);
// destination[row r, column c] = source[row c, column r].
void TransposeMatrix4x4f(const float* source, float* destination);

// The plug-ins' C entry: any thread; null texts count as empty.
extern "C" void TavroSendMessage(const char* objectName, const char* methodName, const char* message);
