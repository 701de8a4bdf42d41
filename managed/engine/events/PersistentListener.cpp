/*
 * Turns the listener records saved with a script event into calls, and describes the record
 * classes to the runtime. A group walks its entries in stored order, passes over those without a
 * live target and a method name, and has each remaining entry make its call. The entry lets the
 * event find the method, then picks the kind of call from its argument mode; the object mode also
 * resolves a class from a stored type name. Since the values come from data, an unknown mode gives
 * no call and an unknown type name gives TavroEngine.Object.
 */
#include "managed/engine/events/PersistentListener.h"

#include <climits>
#include <string>

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/events/ScriptEvent.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Type.h"

namespace TavroEngine
{

namespace
{
using Serialization::FormerlySerializedAsAttribute;
using System::String;

constexpr uint16_t kStored = pravik::kFieldPrivate;
constexpr uint32_t kRecordClass = pravik::kTypePublic | pravik::kTypeSerializable | pravik::kTypeSealed;
// The two serialization callbacks implement ISerializationCallbackReceiver, so they are described
// as virtual as well as public.
constexpr uint16_t kInterfaceMethod = pravik::kMethodPublic | pravik::kMethodVirtual;

// Expands to two attributes, so it can be followed by more in the same initialiser, as
// kStateAttributes does. SerializeField is needed because the fields are described as private; the
// second attribute names an older key, under which existing data may still hold the value.
// Dropping or altering a name here cuts the link to such data.
#define TAVRO_STORED_AS(name)                                                                                \
    PRAVIK_ATTRIBUTE(SerializeField), PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, String::New(name))
// For a field that has no older key: m_BoolArgument is the one that uses it.
const pravik::AttributeDecl kStoredOnly[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kObjectArgumentAttributes[] = {TAVRO_STORED_AS("objectArgument")};
const pravik::AttributeDecl kTypeNameAttributes[] = {TAVRO_STORED_AS("objectArgumentAssemblyTypeName")};
const pravik::AttributeDecl kIntArgumentAttributes[] = {TAVRO_STORED_AS("intArgument")};
const pravik::AttributeDecl kFloatArgumentAttributes[] = {TAVRO_STORED_AS("floatArgument")};
const pravik::AttributeDecl kStringArgumentAttributes[] = {TAVRO_STORED_AS("stringArgument")};
const pravik::AttributeDecl kTargetAttributes[] = {TAVRO_STORED_AS("instance")};
const pravik::AttributeDecl kMethodAttributes[] = {TAVRO_STORED_AS("methodName")};
const pravik::AttributeDecl kModeAttributes[] = {TAVRO_STORED_AS("mode")};
const pravik::AttributeDecl kArgumentsAttributes[] = {TAVRO_STORED_AS("arguments")};
// The state has two older keys, so the second is written out beside the macro, which takes one
// name.
const pravik::AttributeDecl kStateAttributes[] = {
    TAVRO_STORED_AS("m_Enabled"), PRAVIK_ATTRIBUTE(FormerlySerializedAsAttribute, String::New("enabled"))};
const pravik::AttributeDecl kEntriesAttributes[] = {TAVRO_STORED_AS("m_Listeners")};
#undef TAVRO_STORED_AS

pravik::FieldInfo kListenerArgumentsFields[] = {
    PRAVIK_FIELD_ATTR(ListenerArguments, m_ObjectArgument, kStored, kObjectArgumentAttributes),
    PRAVIK_FIELD_ATTR(ListenerArguments, m_ObjectArgumentAssemblyTypeName, kStored, kTypeNameAttributes),
    PRAVIK_FIELD_ATTR(ListenerArguments, m_IntArgument, kStored, kIntArgumentAttributes),
    PRAVIK_FIELD_ATTR(ListenerArguments, m_FloatArgument, kStored, kFloatArgumentAttributes),
    PRAVIK_FIELD_ATTR(ListenerArguments, m_StringArgument, kStored, kStringArgumentAttributes),
    PRAVIK_FIELD_ATTR(ListenerArguments, m_BoolArgument, kStored, kStoredOnly),
};
pravik::MethodInfo kListenerArgumentsMethods[] = {
    PRAVIK_CTOR(ListenerArguments, pravik::kMethodPublic),
    PRAVIK_METHOD(ListenerArguments, OnBeforeSerialize, kInterfaceMethod),
    PRAVIK_METHOD(ListenerArguments, OnAfterDeserialize, kInterfaceMethod),
};
const pravik::ClassGetter kReceiverInterface[] = {&pravik::ClassOf<ISerializationCallbackReceiver>};

pravik::FieldInfo kPersistentListenerFields[] = {
    PRAVIK_FIELD_ATTR(PersistentListener, m_TargetObject, kStored, kTargetAttributes),
    PRAVIK_FIELD_ATTR(PersistentListener, m_Method, kStored, kMethodAttributes),
    PRAVIK_FIELD_ATTR(PersistentListener, m_ArgumentMode, kStored, kModeAttributes),
    PRAVIK_FIELD_ATTR(PersistentListener, m_Arguments, kStored, kArgumentsAttributes),
    PRAVIK_FIELD_ATTR(PersistentListener, m_State, kStored, kStateAttributes),
};
pravik::MethodInfo kPersistentListenerMethods[] = {
    PRAVIK_CTOR(PersistentListener, pravik::kMethodPublic),
};

pravik::FieldInfo kPersistentListenerGroupFields[] = {
    PRAVIK_FIELD_ATTR(PersistentListenerGroup, m_Entries, kStored, kEntriesAttributes),
};
pravik::MethodInfo kPersistentListenerGroupMethods[] = {
    PRAVIK_CTOR(PersistentListenerGroup, pravik::kMethodPublic),
};

// These numbers are what the data stores, so they must stay equal to those of
// ListenerArgumentMode. A mode added after Bool needs a row here, a case in CreateCall and a new
// upper bound in that method's range check.
const pravik::EnumValue kArgumentModeNames[] = {
    {"EventArguments", 0}, {"None", 1}, {"Object", 2}, {"Int", 3}, {"Float", 4}, {"String", 5}, {"Bool", 6},
};
const pravik::EnumValue kCallStateNames[] = {
    {"Off", 0},
    {"On", 1},
    {"OnDefault", 2},
};

// The markers that begin the version, culture and public-key parts of an
// assembly-qualified type name.
const char* const kQualificationMarkers[] = {", Version=", ", Culture=", ", PublicKeyToken="};

// Splits at the last dot, as the class lookup takes namespace and name apart:
// "TavroEngine.UI.Button" becomes "TavroEngine.UI" and "Button". A name without a dot is looked up
// whole in the empty namespace. Gives null when the engine image is not found.
pravik::ClassInfo* FindEngineClass(const std::string& fullName)
{
    pravik::ImageInfo* image = pravik::FindImage(kEngineImage);
    if (image == nullptr)
        return nullptr;
    size_t dot = fullName.rfind('.');
    std::string nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    return pravik::FindClass(image, nameSpace.c_str(), name.c_str());
}

// Expects a non-null name; ResolveObjectArgumentClass has already turned away null and empty ones.
pravik::ClassInfo* FindNamedClass(String* typeName)
{
    std::string text = typeName->ToUtf8();
    // A comma means the name carries an assembly part, which FindEngineClass would take for part
    // of the class name. Such a name goes straight to Type::GetType; a bare name goes there only
    // when the engine image has no such class.
    if (text.find(',') == std::string::npos)
    {
        if (pravik::ClassInfo* found = FindEngineClass(text))
            return found;
    }
    // The text comes from data and the lookup may throw on it. A managed exception counts as "not
    // found", so one bad name does not stop the other listeners from being made.
    try
    {
        System::Type* type = System::Type::GetType(typeName);
        return type != nullptr ? type->Class() : nullptr;
    }
    catch (const pravik::ManagedException&)
    {
        return nullptr;
    }
}
} // namespace

PRAVIK_DEFINE_ENUM(ListenerArgumentMode, {.image = kEngineImage,
                                          .nameSpace = "TavroEngine",
                                          .name = "ListenerArgumentMode",
                                          .enumBase = &pravik::ClassOf<int32_t>,
                                          .enumValues = kArgumentModeNames});
PRAVIK_DEFINE_ENUM(ListenerCallState, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "ListenerCallState",
                                       .enumBase = &pravik::ClassOf<int32_t>,
                                       .enumValues = kCallStateNames});
PRAVIK_DEFINE_CLASS(ListenerArguments, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine",
                                        .name = "ListenerArguments",
                                        .flags = kRecordClass,
                                        .interfaces = kReceiverInterface,
                                        .fields = kListenerArgumentsFields,
                                        .methods = kListenerArgumentsMethods});
PRAVIK_DEFINE_CLASS(PersistentListener, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "PersistentListener",
                                         .flags = kRecordClass,
                                         .fields = kPersistentListenerFields,
                                         .methods = kPersistentListenerMethods});
PRAVIK_DEFINE_CLASS(PersistentListenerGroup, {.image = kEngineImage,
                                              .nameSpace = "TavroEngine",
                                              .name = "PersistentListenerGroup",
                                              .flags = kRecordClass,
                                              .fields = kPersistentListenerGroupFields,
                                              .methods = kPersistentListenerGroupMethods});

void ListenerArguments::StripAssemblyQualification()
{
    if (String::IsNullOrEmpty(m_ObjectArgumentAssemblyTypeName))
        return;
    int32_t cut = INT32_MAX;
    for (const char* marker : kQualificationMarkers)
    {
        // The smallest position wins, so the markers may come in whatever order, and some may be
        // absent. INT32_MAX stands for "none found" and leaves the string untouched.
        int32_t at = m_ObjectArgumentAssemblyTypeName->IndexOf(String::New(marker));
        if (at >= 0 && at < cut)
            cut = at;
    }
    if (cut != INT32_MAX)
        m_ObjectArgumentAssemblyTypeName = m_ObjectArgumentAssemblyTypeName->Substring(0, cut);
}

// The state has to be set by hand because zero means Off: a record left at zero would never make a
// call.
void PersistentListener::Ctor()
{
    pravik::Object::Ctor();
    m_Arguments = pravik::New<ListenerArguments>();
    m_State = ListenerCallState::OnDefault;
}

bool PersistentListener::IsUsable()
{
    // The engine's own equality is used instead of a pointer test, because a destroyed target can
    // still be a non-null pointer.
    return !TavroEngine::Object::op_Equality(m_TargetObject, nullptr) && !String::IsNullOrEmpty(m_Method);
}

// The checks run from cheap to specific: state, event, method, mode, and only then the argument
// record. Only Off disables a record; another state value, even one outside the enum, counts as
// on.
ListenerCall* PersistentListener::CreateCall(ScriptEventBase* ev)
{
    if (m_State == ListenerCallState::Off || ev == nullptr)
        return nullptr;
    System::Reflection::MethodBase* method = ev->FindMethodFor(this);
    if (method == nullptr)
        return nullptr;
    // This mode and None read nothing from m_Arguments here, so they come before its null check.
    // The event builds this call itself, since it knows the types of its own arguments.
    if (m_ArgumentMode == ListenerArgumentMode::EventArguments)
        return ev->CreateCall(m_TargetObject, method);
    if (m_ArgumentMode == ListenerArgumentMode::None)
        return pravik::New<DelegateListenerCall<>>(m_TargetObject, method);
    // The mode is whatever 32-bit value the data held: 7 or -1 ends here with no call. Testing
    // this before m_Arguments means that an unknown mode gives null even when the argument record
    // is missing, while a known mode such as Int then throws a null reference.
    if (static_cast<int32_t>(m_ArgumentMode) > static_cast<int32_t>(ListenerArgumentMode::Bool) ||
        static_cast<int32_t>(m_ArgumentMode) < 0)
        return nullptr;
    if (m_Arguments == nullptr)
        pravik::ThrowNullReference();
    switch (m_ArgumentMode)
    {
    case ListenerArgumentMode::Object:
        return CreateObjectArgumentCall(m_TargetObject, method, m_Arguments);
    case ListenerArgumentMode::Int:
        return pravik::New<BoundArgumentListenerCall<int32_t>>(m_TargetObject, method,
                                                               m_Arguments->m_IntArgument);
    case ListenerArgumentMode::Float:
        return pravik::New<BoundArgumentListenerCall<float>>(m_TargetObject, method,
                                                             m_Arguments->m_FloatArgument);
    case ListenerArgumentMode::String:
        return pravik::New<BoundArgumentListenerCall<String*>>(m_TargetObject, method,
                                                               m_Arguments->m_StringArgument);
    case ListenerArgumentMode::Bool:
        return pravik::New<BoundArgumentListenerCall<bool>>(m_TargetObject, method,
                                                            m_Arguments->m_BoolArgument);
    // The range check and the two early returns leave no mode for this case; it gives the switch a
    // result on every path.
    default:
        return nullptr;
    }
}

ListenerCall* PersistentListener::CreateObjectArgumentCall(TavroEngine::Object* target,
                                                           System::Reflection::MethodBase* method,
                                                           ListenerArguments* arguments)
{
    // CreateCall has made this check already, but the method is public and static and can be
    // called directly.
    if (arguments == nullptr)
        pravik::ThrowNullReference();
    pravik::ClassInfo* type = ResolveObjectArgumentClass(arguments);
    // A stored object of another class than the parameter's is passed as
    // null, live or not: the call's one body serves every engine-object
    // class and must never hand a method an object of the wrong class.
    TavroEngine::Object* argument = arguments->m_ObjectArgument;
    if (argument != nullptr && !pravik::IsAssignableFrom(type, argument->GetClass()))
        argument = nullptr;
    // The template argument is the base class for every object call, so the resolved class has to
    // travel with the value.
    return pravik::New<BoundArgumentListenerCall<TavroEngine::Object*>>(target, method, argument, type);
}

void PersistentListenerGroup::Ctor()
{
    pravik::Object::Ctor();
    m_Entries = pravik::New<Entries>();
}

// Appends without clearing, so filling the same list twice hands over every call twice unless
// ClearStoredCalls runs in between.
void PersistentListenerGroup::AddCallsTo(ListenerCallList* list, ScriptEventBase* ev)
{
    if (m_Entries == nullptr)
        return;
    for (PersistentListener* entry : *m_Entries)
    {
        // Tested before CreateCall, so the event is not asked to find a method for a dead target
        // or an empty name.
        if (entry == nullptr || !entry->IsUsable())
            continue;
        // Null here is a normal result, for instance for a record that is off, and skips just this
        // entry.
        if (ListenerCall* call = entry->CreateCall(ev))
            list->AddStoredCall(call);
    }
}

// Never gives null, so callers can use the result in a class test directly. Example:
// "System.String" may well be found, but it does not derive from TavroEngine.Object, so the result
// is TavroEngine.Object, the same as for an empty name.
pravik::ClassInfo* ResolveObjectArgumentClass(ListenerArguments* arguments)
{
    pravik::ClassInfo* engineObject = pravik::ClassOf<TavroEngine::Object>();
    if (arguments == nullptr || String::IsNullOrEmpty(arguments->m_ObjectArgumentAssemblyTypeName))
        return engineObject;
    pravik::ClassInfo* found = FindNamedClass(arguments->m_ObjectArgumentAssemblyTypeName);
    if (found == nullptr || !pravik::IsAssignableFrom(engineObject, pravik::Linked(found)))
        return engineObject;
    return found;
}

} // namespace TavroEngine
