/*
 * Gives the listener targets bodies that each append one line of text to a shared log, and
 * registers their classes with the runtime. A test raises an event, the event finds a method
 * through the tables below and calls it, and the test then compares the log with the lines it
 * expects. The log outlives each test, so it has to be cleared between them. Lines from instance
 * methods of the engine-object targets end in the target's id, which shows who was called as well
 * as with what.
 */
#include "tests/managed/engine/events/ListenerTestClasses.h"

#include "managed/engine/events/ScriptEvent.h"

namespace EventTests
{

// The list is a function-local static, so it is built on the first call and does not depend on the
// initialization order of other files.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

std::string Receiver::Name() const
{
    return " on " + std::to_string(m_InstanceID);
}

void Receiver::Ping()
{
    Heard().push_back("Ping" + Name());
}
void Receiver::Count(int32_t value)
{
    Heard().push_back("Count " + std::to_string(value) + Name());
}
void Receiver::Scale(float value)
{
    // std::to_string prints six decimals, so 0.5 is recorded as "Scale 0.500000 on 11".
    Heard().push_back("Scale " + std::to_string(value) + Name());
}
void Receiver::Say(System::String* text)
{
    Heard().push_back("Say " + (text ? text->ToUtf8() : std::string("null")) + Name());
}
void Receiver::Flag(bool value)
{
    Heard().push_back(std::string("Flag ") + (value ? "true" : "false") + Name());
}
void Receiver::Take(TavroEngine::Object* value)
{
    Heard().push_back("Take " + (value ? std::to_string(value->m_InstanceID) : std::string("null")) + Name());
}
void Receiver::TakeReceiver(Receiver* value)
{
    Heard().push_back("TakeReceiver " + (value ? std::to_string(value->m_InstanceID) : std::string("null")) +
                      Name());
}
void Receiver::TakeAny(pravik::Object* value)
{
    // A root object has no instance id to print, so only null and non-null are told apart.
    Heard().push_back(std::string("TakeAny ") + (value ? "object" : "null") + Name());
}
void Receiver::Unmarked()
{
    Heard().push_back("Unmarked" + Name());
}
void Receiver::StaticPing()
{
    Heard().push_back("StaticPing");
}
void PlainTarget::Count(int32_t value)
{
    // No id is recorded: two PlainTarget objects leave identical lines, and a test can tell them
    // apart only by the number of lines.
    Heard().push_back("Plain " + std::to_string(value));
}

namespace
{
using TavroEngine::kListenerTarget;
constexpr uint16_t kPublic = pravik::kMethodPublic;
constexpr uint16_t kPrivate = pravik::kMethodPrivate;

// Access is stated in this table and differs from the header, where these methods are all public.
// Unmarked is the one entry without the listener-target attribute, and StaticPing has the
// attribute but is static; stored records must refuse both.
pravik::MethodInfo kReceiverMethods[] = {
    PRAVIK_METHOD_ATTR("Ping", &Receiver::Ping, kPublic, kListenerTarget),
    PRAVIK_METHOD_ATTR("Count", &Receiver::Count, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("Scale", &Receiver::Scale, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("Say", &Receiver::Say, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("Flag", &Receiver::Flag, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("Take", &Receiver::Take, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("TakeReceiver", &Receiver::TakeReceiver, kPrivate, kListenerTarget),
    PRAVIK_METHOD_ATTR("TakeAny", &Receiver::TakeAny, kPrivate, kListenerTarget),
    PRAVIK_METHOD_AS("Unmarked", &Receiver::Unmarked, kPublic),
    PRAVIK_METHOD_ATTR("StaticPing", &Receiver::StaticPing, kPublic | pravik::kMethodStatic, kListenerTarget),
};
pravik::MethodInfo kPlainTargetMethods[] = {
    PRAVIK_METHOD_ATTR("Count", &PlainTarget::Count, kPublic, kListenerTarget),
};
constexpr const char* kImage = "Tests.dll";
} // namespace

PRAVIK_DEFINE_CLASS(
    Receiver, {.image = kImage, .nameSpace = "EventTests", .name = "Receiver", .methods = kReceiverMethods});
// No method table of its own: a lookup of "Count" on this class has to reach Receiver's table
// through the base chain.
PRAVIK_DEFINE_CLASS(DerivedReceiver, {.image = kImage, .nameSpace = "EventTests", .name = "DerivedReceiver"});
PRAVIK_DEFINE_CLASS(PlainTarget, {.image = kImage,
                                  .nameSpace = "EventTests",
                                  .name = "PlainTarget",
                                  .methods = kPlainTargetMethods});

} // namespace EventTests
