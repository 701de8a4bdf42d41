#pragma once
// The attribute classes of game scripts that the engine reads: which fields
// to serialize, which components a script needs beside it, whether it may
// appear twice on one game object, whether it runs in edit mode, how the
// inspector shows a field. Plain data; the runtime builds them when asked.
// The engine looks up FormerlySerializedAsAttribute (TavroEngine.Serialization),
// SerializeField, SerializePrivateVariables, RPC, AssemblyIsEditorAssembly and
// SharedBetweenAnimatorsAttribute by name.
#include "platform/pravik/Reflection.h"

namespace TavroEngine
{

// Declares a field-less attribute class with its parameterless constructor.
#define TAVRO_MARKER_ATTRIBUTE(Name)                                                                         \
    class Name final : public System::Attribute                                                              \
    {                                                                                                        \
        PRAVIK_OBJECT(Name, System::Attribute)                                                               \
    public:                                                                                                  \
        void Ctor() { System::Attribute::Ctor(); }                                                           \
    }

class InspectorPropertyAttribute : public System::Attribute
{
    PRAVIK_OBJECT(InspectorPropertyAttribute, System::Attribute)
public:
    void Ctor() { System::Attribute::Ctor(); }
    void set_order(int32_t value) { order = value; }

    int32_t order;
};

class MultilineTextAttribute final : public InspectorPropertyAttribute
{
    PRAVIK_OBJECT(MultilineTextAttribute, InspectorPropertyAttribute)
public:
    void Ctor(int32_t lineCount)
    {
        InspectorPropertyAttribute::Ctor();
        lines = lineCount;
    }
    int32_t lines;
};

class TextAreaAttribute final : public InspectorPropertyAttribute
{
    PRAVIK_OBJECT(TextAreaAttribute, InspectorPropertyAttribute)
public:
    void Ctor(int32_t minimum, int32_t maximum)
    {
        InspectorPropertyAttribute::Ctor();
        minLines = minimum;
        maxLines = maximum;
    }
    int32_t minLines;
    int32_t maxLines;
};

class InspectorRangeAttribute final : public InspectorPropertyAttribute
{
    PRAVIK_OBJECT(InspectorRangeAttribute, InspectorPropertyAttribute)
public:
    void Ctor(float minimum, float maximum)
    {
        InspectorPropertyAttribute::Ctor();
        min = minimum;
        max = maximum;
    }
    float min;
    float max;
};

class InspectorSpaceAttribute final : public InspectorPropertyAttribute
{
    PRAVIK_OBJECT(InspectorSpaceAttribute, InspectorPropertyAttribute)
public:
    void Ctor() { Ctor(8.0f); }
    void Ctor(float gap)
    {
        InspectorPropertyAttribute::Ctor();
        height = gap;
    }
    float height;
};

class HeaderTextAttribute final : public InspectorPropertyAttribute
{
    PRAVIK_OBJECT(HeaderTextAttribute, InspectorPropertyAttribute)
public:
    void Ctor(System::String* text)
    {
        InspectorPropertyAttribute::Ctor();
        header = text;
    }
    System::String* header;
};

class TooltipTextAttribute final : public InspectorPropertyAttribute
{
    PRAVIK_OBJECT(TooltipTextAttribute, InspectorPropertyAttribute)
public:
    void Ctor(System::String* text)
    {
        InspectorPropertyAttribute::Ctor();
        tooltip = text;
    }
    System::String* tooltip;
};

// The component types a script needs on its game object; the constructor
// sets the first only.
class RequiresComponentAttribute final : public System::Attribute
{
    PRAVIK_OBJECT(RequiresComponentAttribute, System::Attribute)
public:
    void Ctor(System::Type* requiredComponent)
    {
        System::Attribute::Ctor();
        type0 = requiredComponent;
    }
    System::Type* type0;
    System::Type* type1;
    System::Type* type2;
};

// The script may appear only once per game object.
TAVRO_MARKER_ATTRIBUTE(UniqueComponentAttribute);
// Serialize this non-public field.
TAVRO_MARKER_ATTRIBUTE(SerializeField);
TAVRO_MARKER_ATTRIBUTE(SerializePrivateVariables);
// A remote-callable method of the legacy networking.
TAVRO_MARKER_ATTRIBUTE(RPC);
TAVRO_MARKER_ATTRIBUTE(AssemblyIsEditorAssembly);
// Carried by every binding wrapper.
TAVRO_MARKER_ATTRIBUTE(BindingMethodAttribute);
TAVRO_MARKER_ATTRIBUTE(EngineMarkerAttribute);
// Members the engine's generated glue calls, members safe off the main
// thread, and members kept out of the documentation.
TAVRO_MARKER_ATTRIBUTE(GeneratedGlueAttribute);
TAVRO_MARKER_ATTRIBUTE(ThreadAgnosticAttribute);
TAVRO_MARKER_ATTRIBUTE(DocumentationExclusionAttribute);
TAVRO_MARKER_ATTRIBUTE(InternalOnlyAttribute);
TAVRO_MARKER_ATTRIBUTE(HiddenInInspectorAttribute);
// The script runs in edit mode too.
TAVRO_MARKER_ATTRIBUTE(RunInEditMode);
TAVRO_MARKER_ATTRIBUTE(SharedBetweenAnimatorsAttribute);

// What the result of a generated method is, as the name of a rule.
enum class ResultTypeRules : int32_t
{
    TypeOfArgument = 0,
    ArrayOfTypeOfArgument = 1,
};
PRAVIK_ENUM(ResultTypeRules);

class ResultTypeRuleAttribute final : public System::Attribute
{
    PRAVIK_OBJECT(ResultTypeRuleAttribute, System::Attribute)
public:
    // The rule's member name, as its ToString gives it.
    void Ctor(ResultTypeRules ruleValue);
    void Ctor(System::String* ruleName)
    {
        System::Attribute::Ctor();
        rule = ruleName;
    }
    System::String* ToString() override { return rule; }

    System::String* rule;
};

class StructAlignmentAttribute final : public System::Attribute
{
    PRAVIK_OBJECT(StructAlignmentAttribute, System::Attribute)
public:
    void Ctor()
    {
        System::Attribute::Ctor();
        alignment = 1;
    }
    int32_t alignment;
};

class DefaultArgumentAttribute final : public System::Attribute
{
    PRAVIK_OBJECT(DefaultArgumentAttribute, System::Attribute)
public:
    void Ctor(System::String* text)
    {
        System::Attribute::Ctor();
        value = text;
    }
    pravik::Object* get_Value() { return value; }
    // Another DefaultArgumentAttribute whose value equals this one's (two
    // null values are equal).
    bool Equals(pravik::Object* other) override;
    int32_t GetHashCode() override;

    pravik::Object* value;
};

class ComponentMenuPath final : public System::Attribute
{
    PRAVIK_OBJECT(ComponentMenuPath, System::Attribute)
public:
    void Ctor(System::String* menuPath) { Ctor(menuPath, 0); }
    void Ctor(System::String* menuPath, int32_t order)
    {
        System::Attribute::Ctor();
        m_MenuPath = menuPath;
        m_Order = order;
    }
    System::String* m_MenuPath; // the menu path
    int32_t m_Order;            // position among the entries
};

namespace Serialization
{
class FormerlySerializedAsAttribute final : public System::Attribute
{
    PRAVIK_OBJECT(FormerlySerializedAsAttribute, System::Attribute)
public:
    void Ctor(System::String* name)
    {
        System::Attribute::Ctor();
        m_oldName = name;
    }
    System::String* get_oldName() { return m_oldName; }

    System::String* m_oldName;
};
} // namespace Serialization

#undef TAVRO_MARKER_ATTRIBUTE

// The three queries the engine makes when it adds a script component. Each
// walks the class chain from the given type towards the root and stops
// before PravikBehaviour (or at the root when the type does not derive from
// it), asking each class for its own attributes only.
class AttributeHelperEngine final : public pravik::Object
{
    PRAVIK_OBJECT(AttributeHelperEngine, pravik::Object)
public:
    // The most basic class of the chain that carries UniqueComponentAttribute, or null.
    static System::Type* GetParentTypeDisallowingMultipleInclusion(System::Type* type);
    // What the chain requires through RequiresComponentAttribute, own class
    // first, or null. A script right below PravikBehaviour with one such
    // attribute gets its three types as they are, null entries included.
    static pravik::Array<System::Type*>* GetRequiredComponents(System::Type* klass);
    // True when a class of the chain carries RunInEditMode.
    static bool CheckIsEditorScript(System::Type* klass);
};

} // namespace TavroEngine
