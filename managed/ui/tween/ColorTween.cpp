#include "managed/ui/tween/ColorTween.h"

#include "managed/engine/math/Mathf.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/tween/TweenDriver.h"

namespace TavroEngine::UI
{

namespace
{
const pravik::EnumValue kColorTweenModeNames[] = {{"AllChannels", 0}, {"ColourOnly", 1}, {"AlphaOnly", 2}};
pravik::FieldInfo kColorTweenFields[] = {
    PRAVIK_FIELD(ColorTween, m_Target, pravik::kFieldPrivate),
    PRAVIK_FIELD(ColorTween, fromColour, pravik::kFieldPrivate),
    PRAVIK_FIELD(ColorTween, toColour, pravik::kFieldPrivate),
    PRAVIK_FIELD(ColorTween, channelMode, pravik::kFieldPrivate),
    PRAVIK_FIELD(ColorTween, durationSeconds, pravik::kFieldPrivate),
    PRAVIK_FIELD(ColorTween, unscaledTime, pravik::kFieldPrivate),
};
pravik::MethodInfo kColorTweenMethods[] = {
    PRAVIK_METHOD(ColorTween, get_fromColour, kUiAccessor),
    PRAVIK_METHOD(ColorTween, set_fromColour, kUiAccessor),
    PRAVIK_METHOD(ColorTween, get_toColour, kUiAccessor),
    PRAVIK_METHOD(ColorTween, set_toColour, kUiAccessor),
    PRAVIK_METHOD(ColorTween, get_channelMode, kUiAccessor),
    PRAVIK_METHOD(ColorTween, set_channelMode, kUiAccessor),
    PRAVIK_METHOD(ColorTween, get_durationSeconds, kUiAccessor),
    PRAVIK_METHOD(ColorTween, set_durationSeconds, kUiAccessor),
    PRAVIK_METHOD(ColorTween, get_unscaledTime, kUiAccessor),
    PRAVIK_METHOD(ColorTween, set_unscaledTime, kUiAccessor),
    PRAVIK_METHOD(ColorTween, AddListener, kUiPublicMethod),
    PRAVIK_METHOD(ColorTween, HasTarget, kUiPublicMethod),
    PRAVIK_METHOD(ColorTween, UsesUnscaledTime, kUiPublicMethod),
    PRAVIK_METHOD(ColorTween, TweenDuration, kUiPublicMethod),
    PRAVIK_METHOD(ColorTween, ApplyAt, kUiPublicMethod),
};
pravik::FieldInfo kFloatTweenFields[] = {
    PRAVIK_FIELD(FloatTween, m_Target, pravik::kFieldPrivate),
    PRAVIK_FIELD(FloatTween, fromValue, pravik::kFieldPrivate),
    PRAVIK_FIELD(FloatTween, toValue, pravik::kFieldPrivate),
    PRAVIK_FIELD(FloatTween, durationSeconds, pravik::kFieldPrivate),
    PRAVIK_FIELD(FloatTween, unscaledTime, pravik::kFieldPrivate),
};
pravik::MethodInfo kFloatTweenMethods[] = {
    PRAVIK_METHOD(FloatTween, get_fromValue, kUiAccessor),
    PRAVIK_METHOD(FloatTween, set_fromValue, kUiAccessor),
    PRAVIK_METHOD(FloatTween, get_toValue, kUiAccessor),
    PRAVIK_METHOD(FloatTween, set_toValue, kUiAccessor),
    PRAVIK_METHOD(FloatTween, get_durationSeconds, kUiAccessor),
    PRAVIK_METHOD(FloatTween, set_durationSeconds, kUiAccessor),
    PRAVIK_METHOD(FloatTween, get_unscaledTime, kUiAccessor),
    PRAVIK_METHOD(FloatTween, set_unscaledTime, kUiAccessor),
    PRAVIK_METHOD(FloatTween, AddListener, kUiPublicMethod),
    PRAVIK_METHOD(FloatTween, HasTarget, kUiPublicMethod),
    PRAVIK_METHOD(FloatTween, UsesUnscaledTime, kUiPublicMethod),
    PRAVIK_METHOD(FloatTween, TweenDuration, kUiPublicMethod),
    PRAVIK_METHOD(FloatTween, ApplyAt, kUiPublicMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(ColorTweenMode, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.UI",
                                    .name = "ColorTweenMode",
                                    .enumBase = &pravik::ClassOf<int32_t>,
                                    .enumValues = kColorTweenModeNames});
PRAVIK_DEFINE_VALUE_TYPE(ColorTween, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.UI",
                                      .name = "ColorTween",
                                      .fields = kColorTweenFields,
                                      .methods = kColorTweenMethods});
PRAVIK_DEFINE_VALUE_TYPE(FloatTween, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.UI",
                                      .name = "FloatTween",
                                      .fields = kFloatTweenFields,
                                      .methods = kFloatTweenMethods});
TAVRO_DEFINE_UI_GENERIC(TweenDriverDefinition, "TavroEngine.UI", "TweenDriver`1");

void ColorTween::AddListener(Target::Action* callback)
{
    if (m_Target == nullptr)
        m_Target = pravik::New<Target>();
    m_Target->AddListener(callback);
}

void ColorTween::ApplyAt(float t)
{
    if (!HasTarget())
        return;
    Color c = Color::Lerp(fromColour, toColour, t);
    if (channelMode == ColorTweenMode::ColourOnly)
        c.a = fromColour.a;
    else if (channelMode == ColorTweenMode::AlphaOnly)
        c = Color(fromColour.r, fromColour.g, fromColour.b, c.a);
    m_Target->Invoke(c);
}

void FloatTween::AddListener(Target::Action* callback)
{
    if (m_Target == nullptr)
        m_Target = pravik::New<Target>();
    m_Target->AddListener(callback);
}

void FloatTween::ApplyAt(float t)
{
    if (!HasTarget())
        return;
    m_Target->Invoke(fromValue + (toValue - fromValue) * Mathf::Clamp01(t));
}

} // namespace TavroEngine::UI
