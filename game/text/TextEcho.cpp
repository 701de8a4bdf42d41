/*
 * Passes the current text of an input on to a text mesh each time the handler runs, and keeps no
 * copy itself.
 */
#include "game/text/TextEcho.h"

#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUITextInput.h"
#include "platform/pravik/Cast.h"

namespace game
{

void TextEcho::OnTextChanged(px2dUITextInput* input)
{
    // Both pointers are required. The text is read at the moment of the call, so the event needs
    // to carry only the input.
    pravik::NotNull(textMesh)->SetText(pravik::NotNull(input)->get_Text());
}

namespace
{
pravik::FieldInfo kTextEchoFields[] = {
    PRAVIK_FIELD(TextEcho, textMesh, pravik::kFieldPublic),
};
pravik::MethodInfo kTextEchoMethods[] = {
    PRAVIK_CTOR(TextEcho, kPublicMethod),
    PRAVIK_METHOD(TextEcho, OnTextChanged, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(TextEcho, {.image = kGameImage,
                               .name = "TextEcho",
                               .fields = kTextEchoFields,
                               .methods = kTextEchoMethods});

} // namespace game
