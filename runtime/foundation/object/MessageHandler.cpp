/*
 * Numbers messages by name and works out which class handles which message with which function.
 * Creating the registry numbers the message list first, because the per-class handler tables are
 * indexed by those IDs. A derived class's table then takes over what its base handles, and
 * BuildCanHandleMatrix flattens all tables into bits and resolved functions. Both use the index
 * class ID + class count * message ID, so they hold only for the counts they were built with.
 */
#include "runtime/foundation/object/MessageHandler.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/LabelAllocator.h"

namespace
{
struct NameLess
{
    // Names are ordered by content, but the maps store just the pointers, so the strings must
    // outlive the registry.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

bool SameClassName(const char* a, const char* b)
{
    // strcmp must not be given null: two nulls count as the same name, and a null never equals a
    // string.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

} // namespace

MessageHandlerRegistry* message_handler_detail::g_Registry = nullptr;

void ClassMessageHandlers::Grow(uint64_t size)
{
    // Tables only grow, and new entries read as no handler and parameter type 0. Both arrays reach
    // the same size, so an ID is in range for both or for neither.
    if (m_Handlers.size() < size)
        m_Handlers.resize_initialized(size, nullptr, true);
    if (m_ParameterTypes.size() < size)
        m_ParameterTypes.resize_initialized(size, 0, true);
}

void ClassMessageHandlers::SetHandler(int messageID, MessageHandlerFunction handler, int32_t parameterType)
{
    if (messageID < 0)
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "A message handler can not be registered for message ID %d", messageID);
        return;
    }
    // Registering ID 5 in an empty table makes six entries, of which 0 to 4 have no handler.
    Grow(uint64_t(messageID) + 1);
    m_Handlers[uint64_t(messageID)] = handler;
    m_ParameterTypes[uint64_t(messageID)] = parameterType;
}

void ClassMessageHandlers::SetDefaultHandler(MessageHandlerFunction handler,
                                             CanHandleMessageFunction canHandle)
{
    m_DefaultHandler = handler;
    m_CanHandle = canHandle;
}

// Takes over one level only, so the base must have inherited from its own base before this call.
void ClassMessageHandlers::InheritFrom(const ClassMessageHandlers& base)
{
    Grow(base.m_Handlers.size());
    for (uint64_t i = 0; i < base.m_Handlers.size(); ++i)
    {
        // The class's own handler wins over the base's. An inherited handler brings its parameter
        // type along, so the two stay matched.
        if (m_Handlers[i] == nullptr && base.m_Handlers[i] != nullptr)
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_ParameterTypes[i] = base.m_ParameterTypes[i];
        }
    }
    // The default handler and its test move as a pair: a class with its own default keeps its own
    // test, even a null one.
    if (m_DefaultHandler == nullptr)
    {
        m_DefaultHandler = base.m_DefaultHandler;
        m_CanHandle = base.m_CanHandle;
    }
}

MessageHandlerFunction ClassMessageHandlers::GetHandler(int messageID) const
{
    if (messageID < 0 || uint64_t(messageID) >= m_Handlers.size())
        return nullptr;
    return m_Handlers[uint64_t(messageID)];
}

int32_t ClassMessageHandlers::GetParameterType(int messageID) const
{
    if (messageID < 0 || uint64_t(messageID) >= m_ParameterTypes.size())
        return 0;
    return m_ParameterTypes[uint64_t(messageID)];
}

bool ClassMessageHandlers::HandleMessage(Object* receiver, int messageID, MessageData& data) const
{
    MessageHandlerFunction handler = GetHandler(messageID);
    // The default handler is called without asking its test, so a true result says that a function
    // ran, not that it acted on the message.
    if (handler == nullptr)
        handler = m_DefaultHandler;
    if (handler == nullptr)
        return false;
    handler(receiver, messageID, data);
    return true;
}

struct MessageHandlerRegistry::NameMap
{
    std::map<const char*, int, NameLess, LabelAllocator<std::pair<const char* const, int>, kMemPermanent>>
        ids;
};

MessageHandlerRegistry::MessageHandlerRegistry() : m_Names(TavroNew<NameMap>(kMemPermanent)) {}

MessageHandlerRegistry::~MessageHandlerRegistry()
{
    TavroDelete(m_Names, kMemPermanent);
}

void MessageHandlerRegistry::InitializeMessageTable(const MessageList& list)
{
    // Step 1: the first definition of every numbered name, in name order.
    std::map<const char*, MessageIdentifier*, NameLess,
             LabelAllocator<std::pair<const char* const, MessageIdentifier*>, kMemSTL>>
        byName;
    for (int i = 0; i < list.Count(); ++i)
    {
        MessageIdentifier* identifier = list.At(i);
        // Identifiers with this option get no number here, and their messageID is left as it was.
        if ((identifier->options & MessageIdentifier::kDontNumber) != 0)
            continue;
        // insert keeps an existing entry, so the first definition in the list wins and later ones
        // are only compared with it. A conflict is reported, but numbering goes on with the first.
        auto inserted = byName.insert(std::make_pair(identifier->name, identifier));
        if (inserted.second)
            continue;
        const MessageIdentifier* first = inserted.first->second;
        if (first->parameterType != identifier->parameterType ||
            !SameClassName(first->parameterClassName, identifier->parameterClassName))
        {
            std::string text =
                std::string("There are conflicting definitions of the message: ") + identifier->name +
                ". The parameter of one message has to be the same across all definitions of that "
                "message.";
            ReportMessage(text.c_str(), 0, "", __LINE__, kLogModeError, 0);
        }
        if (first->options != identifier->options)
        {
            std::string text =
                std::string("There are conflicting options of the message: ") + identifier->name;
            ReportMessage(text.c_str(), 0, "", __LINE__, kLogModeError, 0);
        }
    }

    // Step 2: IDs in name order.
    m_Messages.clear();
    m_Names->ids.clear();
    for (const auto& entry : byName)
    {
        MessageIdentifier row = *entry.second;
        // The size before the push is the new row's index, so an ID directly indexes m_Messages.
        // Names listed as B, A, C get A = 0, B = 1, C = 2.
        row.messageID = int32_t(m_Messages.size());
        m_Names->ids[row.name] = row.messageID;
        m_Messages.push_back(row);
    }
    m_MessageCount = int32_t(m_Messages.size());

    // Step 3: every identifier of a numbered name learns its ID.
    for (int i = 0; i < list.Count(); ++i)
    {
        MessageIdentifier* identifier = list.At(i);
        if ((identifier->options & MessageIdentifier::kDontNumber) != 0)
            continue;
        // The list is walked a second time because repeated definitions have no row of their own,
        // yet need the shared ID too.
        identifier->messageID = MessageIDOfName(identifier->name);
    }
}

void MessageHandlerRegistry::BuildCanHandleMatrix(const dynamic_array<ClassMessageHandlers>& classTables)
{
    m_ClassTables = classTables;
    m_ClassCount = int32_t(m_ClassTables.size());
    uint64_t bitCount = uint64_t(m_ClassCount) * uint64_t(m_MessageCount);
    // Rounds up to whole 32-bit words: 10 classes and 7 messages make 70 bits, and (70 + 31) / 32
    // gives 3 words.
    m_CanHandleBits.resize_initialized((bitCount + 31) / 32, 0u);
    // The loop below only sets bits, so those of an earlier build have to be cleared first.
    for (uint64_t w = 0; w < m_CanHandleBits.size(); ++w)
        m_CanHandleBits[w] = 0;
    m_Resolved.resize_initialized(bitCount, nullptr);
    m_Receivers.resize_initialized(uint64_t(m_MessageCount), ClassIDBits{});
    for (uint64_t m = 0; m < m_Receivers.size(); ++m)
        m_Receivers[m] = ClassIDBits{};
    for (int32_t classID = 0; classID < m_ClassCount; ++classID)
    {
        const ClassMessageHandlers& table = m_ClassTables[uint64_t(classID)];
        for (int32_t messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            const MessageIdentifier& message = m_Messages[uint64_t(messageID)];
            MessageHandlerFunction handler = table.GetHandler(messageID);
            // Filled for every pair, whatever the checks below decide, so a function found here
            // does not by itself mean that the class handles the message.
            m_Resolved[uint64_t(classID) + uint64_t(m_ClassCount) * uint64_t(messageID)] =
                handler != nullptr ? handler : table.GetDefaultHandler();
            // A default handler counts just for messages with the send-to-scripts option. Its test
            // needs a receiver, which does not exist here, so for such classes the bit means that
            // an object may handle the message.
            bool can =
                table.HasHandler(messageID) || (table.GetDefaultHandler() != nullptr &&
                                                (message.options & MessageIdentifier::kSendToScripts) != 0);
            // Type 0 skips the comparison below; a class that relies on its default handler has 0
            // here.
            int32_t registeredType = table.HasHandler(messageID) ? table.GetParameterType(messageID) : 0;
            if (can && registeredType != 0 && registeredType != message.parameterType)
            {
                char buffer[4096];
                std::snprintf(
                    buffer, sizeof(buffer),
                    "The message: %s in the class with classID: %d uses a parameter type that is different "
                    "from the message's parameter type: %d != %d.",
                    message.name, classID, registeredType, message.parameterType);
                ReportMessage(buffer, 0, "", __LINE__, kLogModeError, 0);
                // A mismatched handler is dropped from the bits and the receivers, while the rest
                // of the build carries on.
                can = false;
            }
            if (can)
            {
                // With 10 classes, class 3 and message 4 give bit 3 + 10 * 4 = 43, which is bit 11
                // of word 1.
                uint64_t bit = uint64_t(classID) + uint64_t(m_ClassCount) * uint64_t(messageID);
                m_CanHandleBits[bit >> 5] |= 1u << (bit & 31);
                m_Receivers[uint64_t(messageID)].Set(classID);
            }
        }
    }
    // The pointer is taken after the resize, which may move the storage, and has to be renewed by
    // each build.
    m_CanHandle = m_CanHandleBits.data();
    m_EverHandledBits = m_CanHandleBits;
    NextReceiverGeneration();
}

bool MessageHandlerRegistry::WillHandleMessage(Object* receiver, int32_t classID, int messageID) const
{
    const ClassMessageHandlers* table = GetClassHandlers(classID);
    const MessageIdentifier* message = GetMessageIdentifier(messageID);
    if (table == nullptr || message == nullptr)
        return false;
    if (table->HasHandler(messageID))
        return true;
    if (table->GetDefaultHandler() == nullptr || (message->options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    // Without a test, the default handler accepts every message that has the option. With one, the
    // receiver decides, so two objects of the same class can give different answers.
    if (table->GetCanHandleTest() == nullptr)
        return true;
    // The test's signature asks for message data; a default-constructed one is passed, as nothing
    // is being sent.
    MessageData scratch;
    return table->GetCanHandleTest()(receiver, messageID, scratch);
}

const ClassMessageHandlers* MessageHandlerRegistry::GetClassHandlers(int32_t classID) const
{
    if (classID < 0 || classID >= m_ClassCount)
        return nullptr;
    // Points into the registry's own array, so it should not be kept across another
    // BuildCanHandleMatrix.
    return &m_ClassTables[uint64_t(classID)];
}

const MessageIdentifier* MessageHandlerRegistry::GetMessageIdentifier(int messageID) const
{
    if (messageID < 0 || messageID >= m_MessageCount)
        return nullptr;
    return &m_Messages[uint64_t(messageID)];
}

const char* MessageHandlerRegistry::GetMessageName(int messageID) const
{
    const MessageIdentifier* message = GetMessageIdentifier(messageID);
    return message != nullptr ? message->name : "";
}

int32_t MessageHandlerRegistry::GetMessageParameterType(int messageID) const
{
    const MessageIdentifier* message = GetMessageIdentifier(messageID);
    return message != nullptr ? message->parameterType : 0;
}

int MessageHandlerRegistry::MessageIDOfName(const char* name) const
{
    // A null name is answered before the search, because the map's comparison would pass it to
    // strcmp.
    if (name == nullptr)
        return -1;
    auto found = m_Names->ids.find(name);
    return found != m_Names->ids.end() ? found->second : -1;
}

MessageHandlerRegistry& CreateMessageHandlerRegistry()
{
    if (message_handler_detail::g_Registry == nullptr)
    {
        message_handler_detail::g_Registry = TavroNew<MessageHandlerRegistry>(kMemNewDelete);
        // The list is numbered once, at creation. Later calls return the same registry, so an
        // identifier added afterwards gets no ID from them.
        message_handler_detail::g_Registry->InitializeMessageTable(GetMessageList());
    }
    return *message_handler_detail::g_Registry;
}

void DestroyMessageHandlerRegistry()
{
    TavroDelete(message_handler_detail::g_Registry, kMemNewDelete);
    // With the pointer null again, the next create call builds a new registry and numbers the list
    // anew.
    message_handler_detail::g_Registry = nullptr;
}
