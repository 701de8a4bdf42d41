/*
 * Registers the script attribute classes with the runtime and answers the engine's questions about
 * the attributes on a script class. The first part is metadata: field and method tables, then the
 * class definitions that refer to them, with macros for the repeated shapes. The second part holds
 * the few attribute methods that need more than an assignment. The three AttributeHelperEngine
 * queries come last and share ScriptChain, which lists a script's classes from the most derived
 * upwards; they differ in the direction they walk it and in when they stop. They keep no state
 * between calls.
 */
#include "managed/engine/core/Attributes.h"

#include <vector>

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{

namespace
{
using System::String;
using System::Type;
// For the concrete attributes, which nothing derives from. InspectorPropertyAttribute is the one
// attribute class here with other flags.
constexpr uint32_t kAttributeFlags = pravik::kTypePublic | pravik::kTypeSealed;

// Names and numbers must agree with the ResultTypeRules enum; the constructor of
// ResultTypeRuleAttribute spells the same two names again.
const pravik::EnumValue kResultTypeRulesNames[] = {
    {"TypeOfArgument", 0},
    {"ArrayOfTypeOfArgument", 1},
};

// The order field is listed here only; the inspector attributes below inherit it and list just
// their own fields.
pravik::FieldInfo kInspectorPropertyFields[] = {
    PRAVIK_FIELD(InspectorPropertyAttribute, order, pravik::kFieldPublic),
};
// The constructor has family access because the class is abstract: only derived attributes run it,
// as the first step of their own constructors.
pravik::MethodInfo kInspectorPropertyMethods[] = {
    PRAVIK_CTOR(InspectorPropertyAttribute, pravik::kMethodFamily),
    PRAVIK_METHOD(InspectorPropertyAttribute, set_order, kAccessorMethod),
};
pravik::FieldInfo kMultilineFields[] = {PRAVIK_FIELD(MultilineTextAttribute, lines, pravik::kFieldPublic)};
// A constructor with parameters is entered by method pointer under the metadata name .ctor;
// PRAVIK_CTOR serves the parameterless ones.
pravik::MethodInfo kMultilineMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &MultilineTextAttribute::Ctor, kConstructorMethod)};
pravik::FieldInfo kTextAreaFields[] = {
    PRAVIK_FIELD(TextAreaAttribute, minLines, pravik::kFieldPublic),
    PRAVIK_FIELD(TextAreaAttribute, maxLines, pravik::kFieldPublic),
};
pravik::MethodInfo kTextAreaMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &TextAreaAttribute::Ctor, kConstructorMethod)};
pravik::FieldInfo kRangeFields[] = {
    PRAVIK_FIELD(InspectorRangeAttribute, min, pravik::kFieldPublic),
    PRAVIK_FIELD(InspectorRangeAttribute, max, pravik::kFieldPublic),
};
pravik::MethodInfo kRangeMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &InspectorRangeAttribute::Ctor, kConstructorMethod)};
pravik::FieldInfo kSpaceFields[] = {PRAVIK_FIELD(InspectorSpaceAttribute, height, pravik::kFieldPublic)};
// Ctor is overloaded here, so the cast picks the float version; the bare method pointer would be
// ambiguous. The parameterless one passes 8 on to it.
pravik::MethodInfo kSpaceMethods[] = {
    PRAVIK_CTOR(InspectorSpaceAttribute, kPublicMethod),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (InspectorSpaceAttribute::*)(float)>(&InspectorSpaceAttribute::Ctor),
                     kConstructorMethod),
};
pravik::FieldInfo kHeaderFields[] = {PRAVIK_FIELD(HeaderTextAttribute, header, pravik::kFieldPublic)};
pravik::MethodInfo kHeaderMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &HeaderTextAttribute::Ctor, kConstructorMethod)};
pravik::FieldInfo kTooltipFields[] = {PRAVIK_FIELD(TooltipTextAttribute, tooltip, pravik::kFieldPublic)};
pravik::MethodInfo kTooltipMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &TooltipTextAttribute::Ctor, kConstructorMethod)};
// All three types are public fields, yet the constructor fills only type0. A second or third type
// has to be written to its field directly.
pravik::FieldInfo kRequiresFields[] = {
    PRAVIK_FIELD(RequiresComponentAttribute, type0, pravik::kFieldPublic),
    PRAVIK_FIELD(RequiresComponentAttribute, type1, pravik::kFieldPublic),
    PRAVIK_FIELD(RequiresComponentAttribute, type2, pravik::kFieldPublic),
};
pravik::MethodInfo kRequiresMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &RequiresComponentAttribute::Ctor, kConstructorMethod)};
// Private in the metadata although the C++ member is public; managed code gets the text through
// ToString.
pravik::FieldInfo kRuleFields[] = {PRAVIK_FIELD(ResultTypeRuleAttribute, rule, pravik::kFieldPrivate)};
pravik::MethodInfo kRuleMethods[] = {
    PRAVIK_METHOD_AS(
        ".ctor",
        static_cast<void (ResultTypeRuleAttribute::*)(ResultTypeRules)>(&ResultTypeRuleAttribute::Ctor),
        kConstructorMethod),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (ResultTypeRuleAttribute::*)(String*)>(&ResultTypeRuleAttribute::Ctor),
                     kConstructorMethod),
    PRAVIK_METHOD(ResultTypeRuleAttribute, ToString, kOverrideMethod),
};
pravik::FieldInfo kAlignmentFields[] = {
    PRAVIK_FIELD(StructAlignmentAttribute, alignment, pravik::kFieldPublic)};
pravik::MethodInfo kAlignmentMethods[] = {PRAVIK_CTOR(StructAlignmentAttribute, kPublicMethod)};
pravik::FieldInfo kDefaultArgumentFields[] = {
    PRAVIK_FIELD(DefaultArgumentAttribute, value, pravik::kFieldPrivate)};
pravik::MethodInfo kDefaultArgumentMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &DefaultArgumentAttribute::Ctor, kConstructorMethod),
    PRAVIK_METHOD(DefaultArgumentAttribute, get_Value, kAccessorMethod),
    PRAVIK_METHOD(DefaultArgumentAttribute, Equals, kOverrideMethod),
    PRAVIK_METHOD(DefaultArgumentAttribute, GetHashCode, kOverrideMethod),
};
pravik::FieldInfo kMenuPathFields[] = {
    PRAVIK_FIELD(ComponentMenuPath, m_MenuPath, pravik::kFieldPrivate),
    PRAVIK_FIELD(ComponentMenuPath, m_Order, pravik::kFieldPrivate),
};
// Both overloads set both fields: the one without an order passes 0 on to the other.
pravik::MethodInfo kMenuPathMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<void (ComponentMenuPath::*)(String*)>(&ComponentMenuPath::Ctor),
                     kConstructorMethod),
    PRAVIK_METHOD_AS(".ctor",
                     static_cast<void (ComponentMenuPath::*)(String*, int32_t)>(&ComponentMenuPath::Ctor),
                     kConstructorMethod),
};
pravik::FieldInfo kFormerlyFields[] = {
    PRAVIK_FIELD(Serialization::FormerlySerializedAsAttribute, m_oldName, pravik::kFieldPrivate),
};
pravik::MethodInfo kFormerlyMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &Serialization::FormerlySerializedAsAttribute::Ctor, kConstructorMethod),
    PRAVIK_METHOD(Serialization::FormerlySerializedAsAttribute, get_oldName, kAccessorMethod),
};
// Private in the metadata, since these are questions the engine asks and not an interface for game
// code.
pravik::MethodInfo kHelperMethods[] = {
    PRAVIK_METHOD(AttributeHelperEngine, GetParentTypeDisallowingMultipleInclusion, kPrivateStatic),
    PRAVIK_METHOD(AttributeHelperEngine, GetRequiredComponents, kPrivateStatic),
    PRAVIK_METHOD(AttributeHelperEngine, CheckIsEditorScript, kPrivateStatic),
};

// Makes the one-entry method table of a field-less attribute. The name is pasted in, so
// SerializeField yields kSerializeFieldMethods, which its class definition below refers to. A new
// marker class needs a line in both places.
#define TAVRO_MARKER_METHODS(Name) pravik::MethodInfo k##Name##Methods[] = {PRAVIK_CTOR(Name, kPublicMethod)}
TAVRO_MARKER_METHODS(UniqueComponentAttribute);
TAVRO_MARKER_METHODS(SerializeField);
TAVRO_MARKER_METHODS(SerializePrivateVariables);
TAVRO_MARKER_METHODS(RPC);
TAVRO_MARKER_METHODS(AssemblyIsEditorAssembly);
TAVRO_MARKER_METHODS(BindingMethodAttribute);
TAVRO_MARKER_METHODS(EngineMarkerAttribute);
TAVRO_MARKER_METHODS(GeneratedGlueAttribute);
TAVRO_MARKER_METHODS(ThreadAgnosticAttribute);
TAVRO_MARKER_METHODS(DocumentationExclusionAttribute);
TAVRO_MARKER_METHODS(InternalOnlyAttribute);
TAVRO_MARKER_METHODS(HiddenInInspectorAttribute);
TAVRO_MARKER_METHODS(RunInEditMode);
TAVRO_MARKER_METHODS(SharedBetweenAnimatorsAttribute);
#undef TAVRO_MARKER_METHODS

// The classes of the chain, from `type` up to (not including) PravikBehaviour.
std::vector<Type*> ScriptChain(Type* type)
{
    // Most derived class first. With Boss deriving from Enemy and Enemy from PravikBehaviour, Boss
    // gives Boss, Enemy.
    std::vector<Type*> chain;
    Type* scriptBase = pravik::Typeof<PravikBehaviour>();
    // The null test ends the walk for a type that does not derive from PravikBehaviour, whose
    // chain then includes the root class. Starting from PravikBehaviour itself, or from null,
    // gives an empty chain.
    for (Type* t = type; t != nullptr && t != scriptBase; t = t->get_BaseType())
        chain.push_back(t);
    return chain;
}
} // namespace

// The trailing arguments carry the remaining designated initialisers, whose number varies from
// class to class. They must follow the order of the struct's members: flags, then fields, then
// methods. The namespace is fixed, so a class of another namespace needs its own definition.
#define TAVRO_ATTRIBUTE_CLASS(Type, Name, ...)                                                               \
    PRAVIK_DEFINE_CLASS(Type, {.image = kEngineImage, .nameSpace = "TavroEngine", .name = Name, __VA_ARGS__})
// Abstract, so it cannot be put on a field itself; it only carries order for the attributes
// derived from it.
TAVRO_ATTRIBUTE_CLASS(InspectorPropertyAttribute, "InspectorPropertyAttribute",
                      .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                      .fields = kInspectorPropertyFields, .methods = kInspectorPropertyMethods);
TAVRO_ATTRIBUTE_CLASS(MultilineTextAttribute, "MultilineTextAttribute", .flags = kAttributeFlags,
                      .fields = kMultilineFields, .methods = kMultilineMethods);
TAVRO_ATTRIBUTE_CLASS(TextAreaAttribute, "TextAreaAttribute", .flags = kAttributeFlags,
                      .fields = kTextAreaFields, .methods = kTextAreaMethods);
TAVRO_ATTRIBUTE_CLASS(InspectorRangeAttribute, "InspectorRangeAttribute", .flags = kAttributeFlags,
                      .fields = kRangeFields, .methods = kRangeMethods);
TAVRO_ATTRIBUTE_CLASS(InspectorSpaceAttribute, "InspectorSpaceAttribute", .flags = kAttributeFlags,
                      .fields = kSpaceFields, .methods = kSpaceMethods);
TAVRO_ATTRIBUTE_CLASS(HeaderTextAttribute, "HeaderTextAttribute", .flags = kAttributeFlags,
                      .fields = kHeaderFields, .methods = kHeaderMethods);
TAVRO_ATTRIBUTE_CLASS(TooltipTextAttribute, "TooltipTextAttribute", .flags = kAttributeFlags,
                      .fields = kTooltipFields, .methods = kTooltipMethods);
TAVRO_ATTRIBUTE_CLASS(RequiresComponentAttribute, "RequiresComponentAttribute", .flags = kAttributeFlags,
                      .fields = kRequiresFields, .methods = kRequiresMethods);
TAVRO_ATTRIBUTE_CLASS(ResultTypeRuleAttribute, "ResultTypeRuleAttribute", .flags = kAttributeFlags,
                      .fields = kRuleFields, .methods = kRuleMethods);
TAVRO_ATTRIBUTE_CLASS(StructAlignmentAttribute, "StructAlignmentAttribute", .flags = kAttributeFlags,
                      .fields = kAlignmentFields, .methods = kAlignmentMethods);
TAVRO_ATTRIBUTE_CLASS(DefaultArgumentAttribute, "DefaultArgumentAttribute", .flags = kAttributeFlags,
                      .fields = kDefaultArgumentFields, .methods = kDefaultArgumentMethods);
TAVRO_ATTRIBUTE_CLASS(ComponentMenuPath, "ComponentMenuPath", .flags = kAttributeFlags,
                      .fields = kMenuPathFields, .methods = kMenuPathMethods);
// From here on the classes have no fields and so leave out that entry; their presence on a class
// or member is all they say.
TAVRO_ATTRIBUTE_CLASS(UniqueComponentAttribute, "UniqueComponentAttribute", .flags = kAttributeFlags,
                      .methods = kUniqueComponentAttributeMethods);
TAVRO_ATTRIBUTE_CLASS(SerializeField, "SerializeField", .flags = kAttributeFlags,
                      .methods = kSerializeFieldMethods);
TAVRO_ATTRIBUTE_CLASS(SerializePrivateVariables, "SerializePrivateVariables", .flags = kAttributeFlags,
                      .methods = kSerializePrivateVariablesMethods);
TAVRO_ATTRIBUTE_CLASS(RPC, "RPC", .flags = kAttributeFlags, .methods = kRPCMethods);
TAVRO_ATTRIBUTE_CLASS(AssemblyIsEditorAssembly, "AssemblyIsEditorAssembly", .flags = kAttributeFlags,
                      .methods = kAssemblyIsEditorAssemblyMethods);
TAVRO_ATTRIBUTE_CLASS(BindingMethodAttribute, "BindingMethodAttribute", .flags = kAttributeFlags,
                      .methods = kBindingMethodAttributeMethods);
TAVRO_ATTRIBUTE_CLASS(EngineMarkerAttribute, "EngineMarkerAttribute", .flags = kAttributeFlags,
                      .methods = kEngineMarkerAttributeMethods);
TAVRO_ATTRIBUTE_CLASS(GeneratedGlueAttribute, "GeneratedGlueAttribute", .flags = kAttributeFlags,
                      .methods = kGeneratedGlueAttributeMethods);
TAVRO_ATTRIBUTE_CLASS(ThreadAgnosticAttribute, "ThreadAgnosticAttribute", .flags = kAttributeFlags,
                      .methods = kThreadAgnosticAttributeMethods);
TAVRO_ATTRIBUTE_CLASS(DocumentationExclusionAttribute, "DocumentationExclusionAttribute",
                      .flags = kAttributeFlags, .methods = kDocumentationExclusionAttributeMethods);
TAVRO_ATTRIBUTE_CLASS(InternalOnlyAttribute, "InternalOnlyAttribute", .flags = kAttributeFlags,
                      .methods = kInternalOnlyAttributeMethods);
TAVRO_ATTRIBUTE_CLASS(HiddenInInspectorAttribute, "HiddenInInspectorAttribute", .flags = kAttributeFlags,
                      .methods = kHiddenInInspectorAttributeMethods);
TAVRO_ATTRIBUTE_CLASS(RunInEditMode, "RunInEditMode", .flags = kAttributeFlags,
                      .methods = kRunInEditModeMethods);
TAVRO_ATTRIBUTE_CLASS(SharedBetweenAnimatorsAttribute, "SharedBetweenAnimatorsAttribute",
                      .flags = kAttributeFlags, .methods = kSharedBetweenAnimatorsAttributeMethods);
#undef TAVRO_ATTRIBUTE_CLASS
// The base type must match the int32_t underlying the C++ enum.
PRAVIK_DEFINE_ENUM(ResultTypeRules, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "ResultTypeRules",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kResultTypeRulesNames});
// Written out because its namespace is TavroEngine.Serialization, which the macro above cannot
// give. The engine looks the class up by this full name.
PRAVIK_DEFINE_CLASS(Serialization::FormerlySerializedAsAttribute, {.image = kEngineImage,
                                                                   .nameSpace = "TavroEngine.Serialization",
                                                                   .name = "FormerlySerializedAsAttribute",
                                                                   .flags = kAttributeFlags,
                                                                   .fields = kFormerlyFields,
                                                                   .methods = kFormerlyMethods});
// Sealed and abstract together is how metadata expresses a static class: it can be neither
// instantiated nor derived from.
PRAVIK_DEFINE_CLASS(AttributeHelperEngine,
                    {.image = kEngineImage,
                     .nameSpace = "TavroEngine",
                     .name = "AttributeHelperEngine",
                     .flags = pravik::kTypeNotPublic | pravik::kTypeSealed | pravik::kTypeAbstract,
                     .methods = kHelperMethods});

// The rule is kept as text, so passing ResultTypeRules::TypeOfArgument leaves the same state as
// passing the string TypeOfArgument to the other constructor.
void ResultTypeRuleAttribute::Ctor(ResultTypeRules ruleValue)
{
    // The name is taken before the base constructor runs, as declared.
    String* name = String::New(ruleValue == ResultTypeRules::TypeOfArgument ? "TypeOfArgument"
                                                                            : "ArrayOfTypeOfArgument");
    System::Attribute::Ctor();
    rule = name;
}

bool DefaultArgumentAttribute::Equals(pravik::Object* other)
{
    auto* that = pravik::As<DefaultArgumentAttribute>(other);
    // Null here means that the other object is of a different class, which is never equal.
    if (!that)
        return false;
    // Guards the call below, which needs an object to run on. A null value equals only another
    // null value.
    if (!value)
        return that->value == nullptr;
    // A virtual call, so the value's own class decides what equal means; strings compare by their
    // text, not by identity. The other value may still be null here.
    return value->Equals(that->value);
}

int32_t DefaultArgumentAttribute::GetHashCode()
{
    // Hashes the same field that Equals compares, so equal non-null values give equal codes. A
    // null value has nothing to hash and falls back to the base class.
    return value ? value->GetHashCode() : System::Attribute::GetHashCode();
}

Type* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Type* type)
{
    std::vector<Type*> chain = ScriptChain(type);
    Type* unique = pravik::Typeof<UniqueComponentAttribute>();
    // Walks backwards, from the most basic class down, so the first hit is the topmost marked
    // class. If Enemy and its subclass Boss are both marked, Boss gives Enemy. Every subclass of
    // Enemy thus gives the same answer, which a walk from the derived end would not ensure.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        // The false argument leaves out inherited attributes. A class without the attribute gives
        // an empty array, hence the test on the length.
        if ((*it)->GetCustomAttributes(unique, false)->Length() > 0)
            return *it;
    }
    return nullptr;
}

pravik::Array<Type*>* AttributeHelperEngine::GetRequiredComponents(Type* klass)
{
    Type* scriptBase = pravik::Typeof<PravikBehaviour>();
    Type* requiresClass = pravik::Typeof<RequiresComponentAttribute>();
    // Stays null until the first attribute turns up, so it also tells whether a class nearer to
    // the start of the chain has required something.
    System::Collections::Generic::List<Type*>* found = nullptr;
    for (Type* t : ScriptChain(klass))
    {
        auto* attributes = pravik::Cast<pravik::Array<RequiresComponentAttribute*>>(
            t->GetCustomAttributes(requiresClass, false));
        // Shortcut for a single attribute in the whole chain. The class must be the last one
        // before PravikBehaviour, so returning here skips no further class, and found must be
        // null, or the requirements of derived classes would be lost. It also applies when a
        // subclass without attributes was asked about.
        if (!found && t->get_BaseType() == scriptBase && attributes->Length() == 1)
        {
            RequiresComponentAttribute* only = attributes->Data()[0];
            // The length is always 3: an attribute that names only Rigidbody gives Rigidbody,
            // null, null. The caller has to skip the null entries.
            return pravik::Array<Type*>::New({only->type0, only->type1, only->type2});
        }
        for (RequiresComponentAttribute* attribute : *attributes)
        {
            // Created for the attribute, not for its types, so an attribute with three null types
            // leads to an empty array and not to null.
            if (!found)
                found = pravik::New<System::Collections::Generic::List<Type*>>();
            // Keeps the order type0, type1, type2 within an attribute. If Boss requires A and its
            // base Enemy requires B, the result is A, B. Duplicates stay: if both require A, the
            // result is A, A.
            for (Type* required : {attribute->type0, attribute->type1, attribute->type2})
            {
                // Unlike the shortcut, this path drops null entries, so the array holds only real
                // types.
                if (required)
                    found->Add(required);
            }
        }
    }
    // Null means that no class of the chain carries the attribute.
    return found ? found->ToArray() : nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(Type* klass)
{
    Type* marker = pravik::Typeof<RunInEditMode>();
    // The direction does not matter here, as one marked class is enough: a mark on Enemy also
    // counts for Boss, although each class is asked only for its own attributes.
    for (Type* t : ScriptChain(klass))
    {
        if (t->GetCustomAttributes(marker, false)->Length() > 0)
            return true;
    }
    // Also the answer for PravikBehaviour itself, whose chain is empty.
    return false;
}

} // namespace TavroEngine
