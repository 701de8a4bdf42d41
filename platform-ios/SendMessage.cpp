/*
 * Queues messages for game objects and later delivers them to their scripts. TavroSendMessage
 * copies its texts into an entry and appends it under the queue's lock. DispatchAll then hands
 * entries in order to the deliver function, by default DeliverToScripts, which finds the object,
 * converts the value to a managed one and calls the method. The string and value types own their
 * memory and copy deeply, so an entry does not depend on the sender's buffers.
 */
#include "platform-ios/SendMessage.h"

#include <cstring>
#include <new>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/scripting/ScriptingMessages.h"

namespace
{
constexpr MemLabelId kSendMessageLabel = kMemManager;
constexpr int kMaximumConversionDepth = 10;
// Main thread only (conversion happens at delivery).
int g_ConversionDepth = 0;
} // namespace

// ---------------------------------------------------------------------------
// SendMessageString

SendMessageString::SendMessageString(const char* text)
{
    // Null text leaves the string empty; strlen must not see a null pointer.
    if (text != nullptr)
        Assign(text, uint32_t(std::strlen(text)));
}

SendMessageString::SendMessageString(const char* bytes, uint32_t length)
{
    Assign(bytes, length);
}

SendMessageString::SendMessageString(const SendMessageString& other)
{
    Assign(other.m_Data, other.m_Length);
}

SendMessageString& SendMessageString::operator=(const SendMessageString& other)
{
    // On self-assignment, Free would release the very bytes that are about to be copied.
    if (this != &other)
    {
        Free();
        Assign(other.m_Data, other.m_Length);
    }
    return *this;
}

SendMessageString::~SendMessageString()
{
    Free();
}

// Does not release earlier bytes, so the string must be empty when this is called; operator= calls
// Free first for that reason. The length excludes the added terminator: "abc" takes 4 bytes and
// has length 3. Null or zero-length input allocates nothing.
void SendMessageString::Assign(const char* bytes, uint32_t length)
{
    if (bytes == nullptr || length == 0)
        return;
    m_Data = static_cast<char*>(TAVRO_MALLOC(kSendMessageLabel, size_t(length) + 1));
    std::memcpy(m_Data, bytes, length);
    m_Data[length] = '\0';
    m_Length = length;
}

void SendMessageString::Free()
{
    if (m_Data != nullptr)
        TAVRO_FREE(kSendMessageLabel, m_Data);
    // Clearing both fields lets Free run again without harm and leaves the empty state that Assign
    // needs.
    m_Data = nullptr;
    m_Length = 0;
}

// ---------------------------------------------------------------------------
// SendMessageValue

SendMessageValue::SendMessageValue(const SendMessageValue& other)
{
    CopyFrom(other);
}

SendMessageValue& SendMessageValue::operator=(const SendMessageValue& other)
{
    if (this != &other)
    {
        FreeElements();
        CopyFrom(other);
    }
    return *this;
}

SendMessageValue::~SendMessageValue()
{
    FreeElements();
}

void SendMessageValue::CopyFrom(const SendMessageValue& other)
{
    kind = other.kind;
    integer = other.integer;
    floatValue = other.floatValue;
    text = other.text;
    // Makes fresh default elements, which the loop then assigns one by one. Each assignment comes
    // back through CopyFrom, so nested arrays are copied at every level.
    ResizeElements(other.count);
    for (int32_t i = 0; i < count; ++i)
        elements[i] = other.elements[i];
}

// Old elements are destroyed, not carried over, even when the count stays the same. Zero or a
// negative count leaves the value without an array.
void SendMessageValue::ResizeElements(int32_t newCount)
{
    FreeElements();
    if (newCount <= 0)
        return;
    elements = static_cast<SendMessageValue*>(
        TAVRO_MALLOC(kSendMessageLabel, sizeof(SendMessageValue) * size_t(newCount)));
    // The allocation is raw memory, so each element has to be constructed before it can be
    // assigned to or destroyed.
    for (int32_t i = 0; i < newCount; ++i)
        new (&elements[i]) SendMessageValue();
    count = newCount;
}

void SendMessageValue::FreeElements()
{
    // The elements were constructed by hand in raw memory, so their destructors must be called by
    // hand too. Each one frees its own nested elements before this block is released.
    for (int32_t i = count - 1; i >= 0; --i)
        elements[i].~SendMessageValue();
    if (elements != nullptr)
        TAVRO_FREE(kSendMessageLabel, elements);
    elements = nullptr;
    count = 0;
}

// ---------------------------------------------------------------------------
// SendMessageQueue

void SendMessageQueue::Append(const SendMessageEntry* entries, int32_t count)
{
    // One lock covers the whole batch, so entries from another thread cannot land in the middle of
    // it.
    AutoLock lock(m_Mutex);
    for (int32_t i = 0; i < count; ++i)
        m_Entries.push_back(entries[i]);
}

int32_t SendMessageQueue::GetCount()
{
    AutoLock lock(m_Mutex);
    return int32_t(m_Entries.size());
}

void SendMessageQueue::SetDeliverFunction(DeliverFunction deliver)
{
    AutoLock lock(m_Mutex);
    // Null restores the default delivery, so DispatchAll has a function to call after any call of
    // this one.
    m_Deliver = deliver != nullptr ? deliver : &DeliverToScripts;
}

void SendMessageQueue::DeliverToScripts(const SendMessageEntry& entry)
{
    // The path is looked up at delivery, not when the message is sent, so an object created in
    // between is still found. If none is found, the message is reported and dropped.
    Transform* transform = FindGameObjectWithPath(entry.objectName.c_str());
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        ConsolePrintf("SendMessage: object %s not found!\n", entry.objectName.c_str());
        return;
    }
    ScriptingObjectPtr value = SendMessageValueToScripting(entry.value);
    if (!SendMessageToGameObject(*gameObject, entry.methodName.c_str(), value, 0))
        ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n",
                      entry.objectName.c_str(), entry.methodName.c_str());
}

void SendMessageQueue::DispatchAll()
{
    // Held while the handlers run, so an Append from another thread waits until the whole pass is
    // over.
    AutoLock lock(m_Mutex);
    // Two generations: what was queued when the pass began, then what those
    // handlers sent. The entries are copied out because a handler's send may
    // grow the array under the delivery.
    size_t delivered = 0;
    for (int generation = 0; generation < 2; ++generation)
    {
        // The end is fixed before the generation starts. With 3 entries queued whose handlers send
        // 2 more, the first generation delivers 3 and the second 2; anything those 2 send waits
        // for the next DispatchAll, so handlers that keep answering each other cannot hold the
        // pass forever.
        size_t end = m_Entries.size();
        for (; delivered < end; ++delivered)
        {
            SendMessageEntry entry = m_Entries[delivered];
            m_Deliver(entry);
        }
    }
    // Only the delivered entries go; later ones move to the front and keep their order.
    m_Entries.erase(m_Entries.begin(), m_Entries.begin() + delivered);
}

SendMessageQueue& GetSendMessageQueue()
{
    // A function-local static: made once even when several threads ask first.
    static SendMessageQueue* queue = TavroNew<SendMessageQueue>(kSendMessageLabel);
    return *queue;
}

ScriptingObjectPtr SendMessageValueToScripting(const SendMessageValue& value)
{
    // The destructor lowers the depth on every return path, so an early exit cannot leave the
    // counter raised for later conversions.
    struct DepthScope
    {
        DepthScope() { ++g_ConversionDepth; }
        ~DepthScope() { --g_ConversionDepth; }
    } depth;
    // The outermost value counts as depth 1, so ten levels are converted and a value on the
    // eleventh becomes null.
    if (g_ConversionDepth > kMaximumConversionDepth)
        return nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const CoreScriptingClasses& classes = manager->GetCoreScriptingClasses();
    switch (value.kind)
    {
    case kSendMessageInteger:
        return ScriptingBoxValue(classes.int32, &value.integer);
    case kSendMessageFloat:
        return ScriptingBoxValue(classes.single, &value.floatValue);
    case kSendMessageText:
        // The length is passed along, so the text's end does not depend on finding a terminator.
        return reinterpret_cast<ScriptingObjectPtr>(
            ScriptingNewStringFromBytes(value.text.c_str(), value.text.GetLength()));
    case kSendMessageArray:
    {
        ScriptingArrayPtr array =
            ScriptingNewArray(classes.systemObject, sizeof(void*), uint32_t(value.count));
        // Each element is converted by a recursive call, one level deeper; one that cannot be
        // converted leaves a null in its slot, and the array keeps its length.
        for (int32_t i = 0; i < value.count; ++i)
            ScriptingArraySetPointer(array, uint32_t(i), SendMessageValueToScripting(value.elements[i]));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    default:
        return nullptr;
    }
}

void CopyMatrix4x4f(const float* source, float* destination)
{
    std::memcpy(destination, source, sizeof(float) * 16);
}

// Source index 1 (row 0, column 1) goes to destination index 4. The two arrays must not overlap:
// in place, index 4 would be overwritten before it is read.
void TransposeMatrix4x4f(const float* source, float* destination)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            destination[column * 4 + row] = source[row * 4 + column];
}

extern "C" void TavroSendMessage(const char* objectName, const char* methodName, const char* message)
{
    // The texts are copied before the call returns, so the caller may free its buffers afterwards.
    // A null message still arrives as a text value, only an empty one.
    SendMessageEntry entry;
    entry.objectName = SendMessageString(objectName);
    entry.methodName = SendMessageString(methodName);
    entry.value.kind = kSendMessageText;
    // The numbers are just filler, since the conversion of a text value does not read them.
    entry.value.integer = -1;
    entry.value.floatValue = -1.0f;
    entry.value.text = SendMessageString(message);
    GetSendMessageQueue().Append(&entry, 1);
}
