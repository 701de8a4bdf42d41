#pragma once
// The inspector attributes the platform plug-ins put on their settings
// records' fields. On the device they are inert data: the runtime builds one
// only when a member is asked for its attributes.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Attributes.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/String.h"
#include "platform/pravik/Type.h"

namespace game
{

class MarkerAttribute final : public TavroEngine::InspectorPropertyAttribute
{
    PRAVIK_OBJECT(MarkerAttribute, TavroEngine::InspectorPropertyAttribute)
public:
    void Ctor() { InspectorPropertyAttribute::Ctor(); }
};

class EnumTypeAttribute final : public TavroEngine::InspectorPropertyAttribute
{
    PRAVIK_OBJECT(EnumTypeAttribute, TavroEngine::InspectorPropertyAttribute)
public:
    void Ctor(System::Type* type)
    {
        InspectorPropertyAttribute::Ctor();
        EnumType = type;
    }
    // A none EnumType raises NullReferenceException.
    bool IsEnum() const;

    System::Type* EnumType;
};

class TextAttribute final : public TavroEngine::InspectorPropertyAttribute
{
    PRAVIK_OBJECT(TextAttribute, TavroEngine::InspectorPropertyAttribute)
public:
    void Ctor() { InspectorPropertyAttribute::Ctor(); }
    void Ctor(System::String* text)
    {
        InspectorPropertyAttribute::Ctor();
        Text = text;
    }

    System::String* Text;
};

// Marks a setting whose change reaches the device only with the plug-in's
// native files built again (feature switches, platform identifiers).
class RebuildNoteAttribute final : public TavroEngine::InspectorPropertyAttribute
{
    PRAVIK_OBJECT(RebuildNoteAttribute, TavroEngine::InspectorPropertyAttribute)
public:
    static constexpr const char* kText = "Takes effect once the plug-in's native files are built again.";
    void Ctor();

    System::String* Text;
};

class CommandButton final : public pravik::Object
{
    PRAVIK_OBJECT(CommandButton, pravik::Object)
public:
    void Ctor(System::String* label, System::String* description, System::String* methodName)
    {
        pravik::Object::Ctor();
        Label = label;
        Description = description;
        MethodName = methodName;
    }

    System::String* Label;
    System::String* Description;
    System::String* MethodName;
};

class CommandButtonsAttribute final : public TavroEngine::InspectorPropertyAttribute
{
    PRAVIK_OBJECT(CommandButtonsAttribute, TavroEngine::InspectorPropertyAttribute)
public:
    // No commands, option 1.
    void Ctor();
    void Ctor(int32_t option, System::String* label, System::String* description, System::String* methodName);
    // One command a text, each "label;description;method" (further parts are
    // ignored; fewer than three raise IndexOutOfRangeException).
    void Ctor(int32_t option, pravik::Array<System::String*>* commands);

    static constexpr char16_t kPartSeparator = u';';

    pravik::Array<CommandButton*>* Commands;
    int32_t Option;
};

} // namespace game
