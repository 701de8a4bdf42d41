#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/MessageIdentifier.h"

class Object;

// A handler is called with the receiving object, the message ID and the data.
using MessageHandlerFunction = void (*)(Object* receiver, int messageID, MessageData& data);
// Whether a default handler wants the message for this object.
using CanHandleMessageFunction = bool (*)(Object* receiver, int messageID, MessageData& scratch);

// The message handlers of one class, indexed by message ID.
class ClassMessageHandlers
{
public:
    // Grows both arrays to messageID + 1 and stores the pair.
    void SetHandler(int messageID, MessageHandlerFunction handler, int32_t parameterType);
    void SetDefaultHandler(MessageHandlerFunction handler, CanHandleMessageFunction canHandle);
    // Takes from the base every handler this class lacks, and its default
    // handler when this class has none.
    void InheritFrom(const ClassMessageHandlers& base);

    // Calls the class's own handler for the message, else its default handler.
    // False when neither exists.
    bool HandleMessage(Object* receiver, int messageID, MessageData& data) const;

    bool HasHandler(int messageID) const { return GetHandler(messageID) != nullptr; }
    MessageHandlerFunction GetHandler(int messageID) const;
    // The parameter type given with the handler (0 = none).
    int32_t GetParameterType(int messageID) const;
    MessageHandlerFunction GetDefaultHandler() const { return m_DefaultHandler; }
    CanHandleMessageFunction GetCanHandleTest() const { return m_CanHandle; }
    int GetHandlerCount() const { return int(m_Handlers.size()); }

private:
    void Grow(uint64_t size);

    dynamic_array<MessageHandlerFunction> m_Handlers{kMemPermanent};
    dynamic_array<int32_t> m_ParameterTypes{kMemPermanent};
    MessageHandlerFunction m_DefaultHandler = nullptr;
    CanHandleMessageFunction m_CanHandle = nullptr;
};

// A bit per class ID modulo 128: whether a set of classes may meet another
// costs two word tests, with no false "no".
struct ClassIDBits
{
    uint64_t words[2] = {0, 0};
    void Set(int32_t classID) { words[(classID >> 6) & 1] |= uint64_t(1) << (classID & 63); }
    void SetAll() { words[0] = words[1] = ~uint64_t(0); }
    bool Has(int32_t classID) const { return ((words[(classID >> 6) & 1] >> (classID & 63)) & 1u) != 0; }
    bool Meets(const ClassIDBits& other) const
    {
        return ((words[0] & other.words[0]) | (words[1] & other.words[1])) != 0;
    }
};

// Numbers the messages once at start-up and compiles, for every pair of class
// and message, whether the class can handle the message into one bit matrix,
// so sending a message to a game object costs one bit test per component.
// Main thread; read-only once compiled.
class MessageHandlerRegistry
{
public:
    MessageHandlerRegistry();
    ~MessageHandlerRegistry();
    MessageHandlerRegistry(const MessageHandlerRegistry&) = delete;
    MessageHandlerRegistry& operator=(const MessageHandlerRegistry&) = delete;

    // Numbers the messages of the list by the byte-wise order of their names
    // (messages with the kDontNumber option keep -1); conflicting definitions
    // of one name are logged and the first one wins.
    void InitializeMessageTable(const MessageList& list);
    // Copies the per-class tables (indexed by class ID) and compiles the matrix.
    void BuildCanHandleMatrix(const dynamic_array<ClassMessageHandlers>& classTables);

    // The matrix bit; false for IDs outside the matrix.
    bool CanHandleMessage(int32_t classID, int messageID) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return false;
        uint64_t bit = uint64_t(classID) + uint64_t(m_ClassCount) * uint64_t(messageID);
        return (m_CanHandle[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Switches one (class, message) bit at run time; the physics turns the
    // transform messages of its classes off while it writes transforms. IDs
    // outside the matrix are ignored.
    void SetCanHandleMessage(int32_t classID, int messageID, bool handled)
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return;
        uint64_t bit = uint64_t(classID) + uint64_t(m_ClassCount) * uint64_t(messageID);
        if (handled)
        {
            m_CanHandleBits[bit >> 5] |= 1u << (bit & 31);
            m_Receivers[uint64_t(messageID)].Set(classID);
            // A pair switched on that never could handle before widens the
            // receivers game objects keep: they must find theirs again.
            if ((m_EverHandledBits[bit >> 5] & (1u << (bit & 31))) == 0)
            {
                m_EverHandledBits[bit >> 5] |= 1u << (bit & 31);
                NextReceiverGeneration();
            }
        }
        else
            m_CanHandleBits[bit >> 5] &= ~(1u << (bit & 31));
    }
    // Whether a component of the class can ever be delivered the message:
    // it has a handler and its bit was set when the matrix was compiled or
    // has been switched on since. The live bit may still be off.
    bool MayHandleMessage(int32_t classID, int messageID) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return false;
        uint64_t bit = uint64_t(classID) + uint64_t(m_ClassCount) * uint64_t(messageID);
        return ((m_EverHandledBits[bit >> 5] >> (bit & 31)) & 1u) != 0 && m_Resolved[bit] != nullptr;
    }
    // False when no class of the set can ever be delivered the message (none
    // has had its bit set), so that a walk over their components would
    // deliver nothing.
    bool MayReachAnyOf(const ClassIDBits& classes, int messageID) const
    {
        return uint64_t(uint32_t(messageID)) < m_Receivers.size() &&
               m_Receivers[uint64_t(messageID)].Meets(classes);
    }
    // Changes whenever what MayHandleMessage answers may have grown (a
    // compiled matrix, a pair switched on for the first time), in every
    // registry of the process; never 0.
    static uint32_t GetReceiverGeneration() { return s_ReceiverGeneration; }
    // Where it lies, for a reader outside the engine that compares it in line.
    static const uint32_t* ReceiverGenerationCell() { return &s_ReceiverGeneration; }
    static void NextReceiverGeneration()
    {
        if (++s_ReceiverGeneration == 0)
            s_ReceiverGeneration = 1;
    }
    // The handler a delivery to a component of the class calls, chosen when
    // the matrix was compiled; null for none or IDs outside the matrix.
    MessageHandlerFunction GetResolvedHandler(int32_t classID, int messageID) const
    {
        if (uint32_t(classID) >= uint32_t(m_ClassCount) || uint32_t(messageID) >= uint32_t(m_MessageCount))
            return nullptr;
        return m_Resolved[uint64_t(classID) + uint64_t(m_ClassCount) * uint64_t(messageID)];
    }
    // Own handler; else default handler for a message sent to scripts, asking
    // its can-handle test.
    bool WillHandleMessage(Object* receiver, int32_t classID, int messageID) const;
    // Delivery: the matrix bit, then the class's handler. False when the class
    // does not handle the message.
    bool SendMessage(Object* receiver, int32_t classID, int messageID, MessageData& data) const
    {
        if (!CanHandleMessage(classID, messageID))
            return false;
        // The class's own handler or its default, chosen once when the matrix was compiled:
        // transform and mesh notices go out several times a frame per object.
        MessageHandlerFunction handler =
            m_Resolved[uint64_t(classID) + uint64_t(m_ClassCount) * uint64_t(messageID)];
        if (handler == nullptr)
            return false;
        handler(receiver, messageID, data);
        return true;
    }
    const ClassMessageHandlers* GetClassHandlers(int32_t classID) const;

    int GetMessageCount() const { return m_MessageCount; }
    int GetClassCount() const { return m_ClassCount; }
    // The message table's entry, or null / "" / 0 for unknown IDs.
    const MessageIdentifier* GetMessageIdentifier(int messageID) const;
    const char* GetMessageName(int messageID) const;
    int32_t GetMessageParameterType(int messageID) const;
    // -1 for names that are not numbered.
    int MessageIDOfName(const char* name) const;

private:
    struct NameMap;

    dynamic_array<uint32_t> m_CanHandleBits{kMemPermanent};
    const uint32_t* m_CanHandle = nullptr;
    dynamic_array<uint32_t> m_EverHandledBits{kMemPermanent};
    // By message ID: the classes whose bit for it has ever been set.
    dynamic_array<ClassIDBits> m_Receivers{kMemPermanent};
    static inline uint32_t s_ReceiverGeneration = 1;
    // By class ID + class count * message ID, like the matrix's bits.
    dynamic_array<MessageHandlerFunction> m_Resolved{kMemPermanent};
    dynamic_array<ClassMessageHandlers> m_ClassTables{kMemPermanent};
    int32_t m_ClassCount = 0;
    int32_t m_MessageCount = 0;
    dynamic_array<MessageIdentifier> m_Messages{kMemPermanent};
    NameMap* m_Names;
};

// The process-wide registry: created and numbered from the global message
// list at engine initialization, destroyed at engine cleanup.
MessageHandlerRegistry& CreateMessageHandlerRegistry();
void DestroyMessageHandlerRegistry();
// Null before creation and after destruction.
namespace message_handler_detail
{
extern MessageHandlerRegistry* g_Registry;
}
// Read on every native message a game object or mesh sends: inline.
inline MessageHandlerRegistry* GetMessageHandlerRegistry()
{
    return message_handler_detail::g_Registry;
}

// Sets or clears the (message, class) bit of the registry's matrix.
inline void SetMessageHandledByClass(MessageHandlerRegistry& registry, int32_t classID, int messageID,
                                     bool handled)
{
    registry.SetCanHandleMessage(classID, messageID, handled);
}
