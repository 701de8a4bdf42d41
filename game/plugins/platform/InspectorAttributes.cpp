/*
 * Registers the inspector attributes and fills in the ones whose constructors do more than store
 * their arguments. The attribute constructors here run the base constructor first and then set
 * their own members. The command attribute has three forms that end in the same shape, an array of
 * CommandButton objects plus an option number, so readers need not know which form was used.
 */
#include "game/plugins/platform/InspectorAttributes.h"

#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace game
{

namespace
{
pravik::FieldInfo kEnumTypeAttributeFields[] = {
    PRAVIK_FIELD(EnumTypeAttribute, EnumType, pravik::kFieldPublic),
};
// IsEnum is the one method listed in these tables; the other classes expose fields alone or
// nothing.
pravik::MethodInfo kEnumTypeAttributeMethods[] = {
    PRAVIK_METHOD(EnumTypeAttribute, IsEnum, kPublicMethod),
};
pravik::FieldInfo kTextAttributeFields[] = {
    PRAVIK_FIELD(TextAttribute, Text, pravik::kFieldPublic),
};
pravik::FieldInfo kRebuildNoteAttributeFields[] = {
    PRAVIK_FIELD(RebuildNoteAttribute, Text, pravik::kFieldPublic),
};
// CommandButton is a plain object, not an attribute: it is an element of the Commands array below
// and is not put on a member itself.
pravik::FieldInfo kCommandButtonFields[] = {
    PRAVIK_FIELD(CommandButton, Label, pravik::kFieldPublic),
    PRAVIK_FIELD(CommandButton, Description, pravik::kFieldPublic),
    PRAVIK_FIELD(CommandButton, MethodName, pravik::kFieldPublic),
};
pravik::FieldInfo kCommandButtonsAttributeFields[] = {
    PRAVIK_FIELD(CommandButtonsAttribute, Commands, pravik::kFieldPublic),
    PRAVIK_FIELD(CommandButtonsAttribute, Option, pravik::kFieldPublic),
};
} // namespace

// Has no field or method table, as the attribute carries no data; its presence on a member is all
// it tells.
PRAVIK_DEFINE_CLASS(MarkerAttribute, {.image = kGameImage,
                                      .name = "MarkerAttribute",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(EnumTypeAttribute, {.image = kGameImage,
                                        .name = "EnumTypeAttribute",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                        .fields = kEnumTypeAttributeFields,
                                        .methods = kEnumTypeAttributeMethods});
PRAVIK_DEFINE_CLASS(TextAttribute, {.image = kGameImage,
                                    .name = "TextAttribute",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .fields = kTextAttributeFields});
PRAVIK_DEFINE_CLASS(RebuildNoteAttribute, {.image = kGameImage,
                                           .name = "RebuildNoteAttribute",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                           .fields = kRebuildNoteAttributeFields});
PRAVIK_DEFINE_CLASS(CommandButton, {.image = kGameImage,
                                    .name = "CommandButton",
                                    .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                    .fields = kCommandButtonFields});
PRAVIK_DEFINE_CLASS(CommandButtonsAttribute, {.image = kGameImage,
                                              .name = "CommandButtonsAttribute",
                                              .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                              .fields = kCommandButtonsAttributeFields});

// The text is fixed, so places that use the attribute pass no argument and all show the same note.
void RebuildNoteAttribute::Ctor()
{
    InspectorPropertyAttribute::Ctor();
    Text = System::String::New(kText);
}

bool EnumTypeAttribute::IsEnum() const
{
    return pravik::NotNull(EnumType)->get_IsEnum();
}

void CommandButtonsAttribute::Ctor()
{
    InspectorPropertyAttribute::Ctor();
    // An empty array, not null, so a reader can loop over the commands of any finished attribute
    // without a null test.
    Commands = pravik::Array<CommandButton*>::New(0);
    Option = 1;
}

// The form for a single command: the three texts go into the button unchanged, with no splitting,
// so a semicolon in a label or description is kept here.
void CommandButtonsAttribute::Ctor(int32_t option, System::String* label, System::String* description,
                                   System::String* methodName)
{
    InspectorPropertyAttribute::Ctor();
    Commands = pravik::Array<CommandButton*>::New(1);
    Commands->Data()[0] = pravik::New<CommandButton>(label, description, methodName);
    Option = option;
}

void CommandButtonsAttribute::Ctor(int32_t option, pravik::Array<System::String*>* commands)
{
    InspectorPropertyAttribute::Ctor();
    // A null array raises here, before anything is allocated for the commands.
    const uint32_t count = pravik::NotNull(commands)->Length();
    Commands = pravik::Array<CommandButton*>::New(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // "Open;Opens the page;OpenPage;x" splits into four parts; the first three become label,
        // description and method name, and the "x" is dropped. A semicolon can't be part of a
        // label or description in this form, since it would shift the parts after it. A null text
        // raises as a null array does.
        pravik::Array<System::String*>* parts = pravik::NotNull(commands->Data()[i])->Split(kPartSeparator);
        // "Open;Opens the page" has just two parts and raises. One bad text fails the whole
        // constructor, even when the texts before it were already turned into buttons.
        if (parts->Length() < 3)
            pravik::Throw(pravik::NewException<System::IndexOutOfRangeException>());
        Commands->Data()[i] =
            pravik::New<CommandButton>(parts->Data()[0], parts->Data()[1], parts->Data()[2]);
    }
    // Reached only once every text has been parsed; the option is stored as given, without a range
    // check.
    Option = option;
}

} // namespace game
