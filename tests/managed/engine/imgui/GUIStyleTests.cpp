// TavroEngine.GUIStyle, GUIStyleState and GUIContent over recording natives:
// the cached slot wrappers and assignment into a slot, what a slot wrapper
// frees, the screen-size and line-height rules, and the content temporaries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "managed/engine/imgui/GUISkin.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Throw.h"
#include "tests/managed/engine/RecordingNatives.h"
#include "tests/managed/engine/TestHelpers.h"

namespace
{
using namespace TavroEngine;

struct FakeState
{
    Color textColor{0.0f, 0.0f, 0.0f, 1.0f};
};
struct FakeOffset
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};
struct FakeStyle
{
    FakeState states[8];
    FakeOffset offsets[4];
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    bool wordWrap = false;
    int32_t imagePosition = 0;
    float lineHeight = 0.0f;
    bool stretchHeight = false;
    System::String* name = nullptr; // kept alive by the style's managed users in each test
};

std::vector<std::string> g_Calls;
FakeStyle* g_LastStyle = nullptr;

template <class T> T& At(pravik::IntPtr p)
{
    if (p.m_value == nullptr)
        pravik::ThrowNullReference();
    return *static_cast<T*>(p.m_value);
}
// The records are leaked on purpose: the collector may finalise a wrapper
// after a test's natives are gone.
void StyleInit(GUIStyle* s)
{
    g_LastStyle = new FakeStyle;
    s->m_Ptr.m_value = g_LastStyle;
}
void StyleCleanup(GUIStyle* s)
{
    s->m_Ptr.m_value = nullptr;
}
pravik::IntPtr StatePtr(GUIStyle* s, int32_t i)
{
    return pravik::IntPtr{&At<FakeStyle>(s->m_Ptr).states[i]};
}
void AssignState(GUIStyle* s, int32_t i, pravik::IntPtr from)
{
    At<FakeStyle>(s->m_Ptr).states[i] = At<FakeState>(from);
}
pravik::IntPtr OffsetPtr(GUIStyle* s, int32_t i)
{
    return pravik::IntPtr{&At<FakeStyle>(s->m_Ptr).offsets[i]};
}
void StateInit(GUIStyleState* s)
{
    s->m_Ptr.m_value = new FakeState;
}
void StateCleanup(GUIStyleState* s)
{
    g_Calls.push_back("GUIStyleState::Cleanup");
    s->m_Ptr.m_value = nullptr;
}
Texture2D* Background(GUIStyleState*)
{
    g_Calls.push_back("GetBackgroundInternal");
    return nullptr;
}
void SetTextColor(GUIStyleState* s, Color& c)
{
    At<FakeState>(s->m_Ptr).textColor = c;
}
float FixedWidth(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).fixedWidth;
}
float FixedHeight(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).fixedHeight;
}
int32_t WordWrap(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).wordWrap ? 1 : 0;
}
int32_t ImagePositionOf(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).imagePosition;
}
float LineHeight(pravik::IntPtr p)
{
    return At<FakeStyle>(p).lineHeight;
}
System::String* GetName(GUIStyle* s)
{
    return At<FakeStyle>(s->m_Ptr).name;
}
void SetName(GUIStyle* s, System::String* name)
{
    At<FakeStyle>(s->m_Ptr).name = name;
}
void SetStretchHeight(GUIStyle* s, int32_t value)
{
    At<FakeStyle>(s->m_Ptr).stretchHeight = value != 0;
}
void SetDefaultFont(pravik::Object*)
{
    g_Calls.push_back("SetDefaultFont");
}
float PlatformFlashSpeed()
{
    return 2.0f;
}
void CreateScriptableObject(ScriptableObject* self)
{
    self->m_CachedPtr.m_value = reinterpret_cast<void*>(0x1000);
}
System::String* ObjectName(Object*)
{
    return System::String::New("TestSkin");
}
int32_t Left(RectOffset* o)
{
    return At<FakeOffset>(o->m_Ptr).left;
}
int32_t Right(RectOffset* o)
{
    return At<FakeOffset>(o->m_Ptr).right;
}
int32_t Top(RectOffset* o)
{
    return At<FakeOffset>(o->m_Ptr).top;
}
int32_t Bottom(RectOffset* o)
{
    return At<FakeOffset>(o->m_Ptr).bottom;
}

const managed_tests::NativeRow kRows[] = {
    {"TavroEngine.GUIStyle::Init", reinterpret_cast<const void*>(&StyleInit)},
    {"TavroEngine.GUIStyle::Cleanup", reinterpret_cast<const void*>(&StyleCleanup)},
    {"TavroEngine.GUIStyle::GetStyleStatePtr", reinterpret_cast<const void*>(&StatePtr)},
    {"TavroEngine.GUIStyle::AssignStyleState", reinterpret_cast<const void*>(&AssignState)},
    {"TavroEngine.GUIStyle::GetRectOffsetPtr", reinterpret_cast<const void*>(&OffsetPtr)},
    {"TavroEngine.GUIStyle::get_fixedWidth", reinterpret_cast<const void*>(&FixedWidth)},
    {"TavroEngine.GUIStyle::get_fixedHeight", reinterpret_cast<const void*>(&FixedHeight)},
    {"TavroEngine.GUIStyle::get_wordWrap", reinterpret_cast<const void*>(&WordWrap)},
    {"TavroEngine.GUIStyle::get_imagePosition", reinterpret_cast<const void*>(&ImagePositionOf)},
    {"TavroEngine.GUIStyle::Internal_GetLineHeight", reinterpret_cast<const void*>(&LineHeight)},
    {"TavroEngine.GUIStyleState::Init", reinterpret_cast<const void*>(&StateInit)},
    {"TavroEngine.GUIStyleState::Cleanup", reinterpret_cast<const void*>(&StateCleanup)},
    {"TavroEngine.GUIStyleState::GetBackgroundInternal", reinterpret_cast<const void*>(&Background)},
    {"TavroEngine.GUIStyleState::INTERNAL_set_textColor", reinterpret_cast<const void*>(&SetTextColor)},
    {"TavroEngine.GUIStyle::get_name", reinterpret_cast<const void*>(&GetName)},
    {"TavroEngine.GUIStyle::set_name", reinterpret_cast<const void*>(&SetName)},
    {"TavroEngine.GUIStyle::set_stretchHeight", reinterpret_cast<const void*>(&SetStretchHeight)},
    {"TavroEngine.GUIStyle::SetDefaultFont", reinterpret_cast<const void*>(&SetDefaultFont)},
    {"TavroEngine.GUISettings::Internal_GetCursorFlashSpeed",
     reinterpret_cast<const void*>(&PlatformFlashSpeed)},
    {"TavroEngine.ScriptableObject::Internal_CreateScriptableObject",
     reinterpret_cast<const void*>(&CreateScriptableObject)},
    {"TavroEngine.Object::get_name", reinterpret_cast<const void*>(&ObjectName)},
    {"TavroEngine.RectOffset::get_left", reinterpret_cast<const void*>(&Left)},
    {"TavroEngine.RectOffset::get_right", reinterpret_cast<const void*>(&Right)},
    {"TavroEngine.RectOffset::get_top", reinterpret_cast<const void*>(&Top)},
    {"TavroEngine.RectOffset::get_bottom", reinterpret_cast<const void*>(&Bottom)},
};

managed_tests::NativeRecord* g_Natives = nullptr;

void Register()
{
    static bool s_Registered = false;
    if (!s_Registered)
    {
        s_Registered = true;
        managed_tests::AddNativeRows(kRows);
    }
    g_Natives = &managed_tests::RecordingNatives();
    g_Calls.clear();
}

TEST(GUIStyle, SlotWrappersAreCachedAndShowAssignedStates)
{
    Register();
    GUIStyle* style = pravik::New<GUIStyle>();
    FakeStyle* record = g_LastStyle;
    GUIStyleState* normal = style->get_normal();
    EXPECT_EQ(style->get_normal(), normal);
    EXPECT_EQ(normal->m_Ptr.m_value, &record->states[0]);
    EXPECT_EQ(normal->m_SourceStyle, style);
    EXPECT_EQ(style->get_onFocused()->m_Ptr.m_value, &record->states[7]);
    EXPECT_EQ(style->get_margin()->m_Ptr.m_value, &record->offsets[1]);
    EXPECT_EQ(style->get_padding()->m_Ptr.m_value, &record->offsets[2]);
    EXPECT_EQ(style->get_margin(), style->get_margin());

    GUIStyle* other = pravik::New<GUIStyle>();
    other->get_hover()->set_textColor(Color(1.0f, 0.5f, 0.25f, 1.0f));
    style->set_normal(other->get_hover());
    EXPECT_EQ(style->get_normal(), normal); // the same wrapper, now with the copied colour
    EXPECT_EQ(At<FakeState>(normal->m_Ptr).textColor.g, 0.5f);
    EXPECT_EQ(managed_tests::RaisedClass([&] { style->set_normal(nullptr); }), "NullReferenceException");

    // A slot wrapper frees nothing; a free-standing state frees its own record.
    g_Calls.clear();
    normal->Finalize();
    EXPECT_TRUE(g_Calls.empty());
    pravik::New<GUIStyleState>()->Finalize();
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"GUIStyleState::Cleanup"}));
}

TEST(GUIStyle, ScreenSizeLineHeightAndWidthDependence)
{
    Register();
    GUIStyle* style = pravik::New<GUIStyle>();
    FakeStyle* record = g_LastStyle;
    record->offsets[2] = {1, 2, 3, 4};
    Vector2 size = style->CalcScreenSize(Vector2(10.2f, 5.0f));
    EXPECT_EQ(size.x, 14.0f);
    EXPECT_EQ(size.y, 12.0f);
    record->fixedWidth = 50.0f;
    size = style->CalcScreenSize(Vector2(10.2f, 5.0f));
    EXPECT_EQ(size.x, 50.0f);
    EXPECT_EQ(size.y, 12.0f);

    record->lineHeight = 12.5f;
    EXPECT_EQ(style->get_lineHeight(), 12.0f);
    record->lineHeight = 13.5f;
    EXPECT_EQ(style->get_lineHeight(), 14.0f);

    record->wordWrap = true;
    EXPECT_TRUE(style->get_heightDependsOnWidth());
    record->imagePosition = 2;
    EXPECT_FALSE(style->get_heightDependsOnWidth());
    record->imagePosition = 0;
    record->fixedHeight = 20.0f;
    EXPECT_FALSE(style->get_heightDependsOnWidth());
    record->fixedHeight = 0.0f;
    record->wordWrap = false;
    EXPECT_FALSE(style->get_heightDependsOnWidth());
}

TEST(GUIContent, TemporariesAreSharedAndClearedToNull)
{
    Register();
    GUIContent* first = GUIContent::TempText(System::String::New("one"));
    GUIContent* second = GUIContent::TempText(System::String::New("two"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->get_text()->ToUtf8(), "two");
    EXPECT_NE(GUIContent::get_none(), first);
    EXPECT_NE(GUIContent::get_none(), GUIContent::TempImage(nullptr));
    EXPECT_EQ(GUIContent::get_none()->get_text()->ToUtf8(), "");
    GUIContent::ClearStaticCache();
    EXPECT_EQ(first->get_text(), nullptr);
    EXPECT_EQ(first->get_tooltip()->ToUtf8(), "");

    auto* texts = pravik::Array<System::String*>::New({System::String::New("a"), nullptr});
    auto* contents = GUIContent::TempTexts(texts);
    ASSERT_EQ(contents->get_Length(), 2);
    EXPECT_EQ(contents->Data()[0]->get_text()->ToUtf8(), "a");
    EXPECT_EQ(contents->Data()[1]->get_text(), nullptr);
    EXPECT_EQ(managed_tests::RaisedClass([] { GUIContent::TempTexts(nullptr); }), "NullReferenceException");
}

FakeStyle& Record(GUIStyle* style)
{
    return At<FakeStyle>(style->m_Ptr);
}

TEST(GUISkin, ANewSkinsSettingsAndTheFlashSpeedFallback)
{
    Register();
    GUISkin* skin = pravik::New<GUISkin>();
    GUISettings* settings = skin->get_settings();
    EXPECT_TRUE(settings->get_wordSelectOnDoubleClick());
    EXPECT_TRUE(settings->get_lineSelectOnTripleClick());
    EXPECT_EQ(settings->get_cursorColor().b, 1.0f);
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 2.0f);
    EXPECT_EQ(settings->get_selectionColor().r, 0.5f);
    EXPECT_EQ(settings->get_selectionColor().b, 1.0f);
    settings->cursorFlashSpeed = 0.0f;
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 0.0f);
    settings->cursorFlashSpeed = -0.5f;
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 2.0f);
    settings->cursorFlashSpeed = std::nanf("");
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 2.0f);
    ASSERT_EQ(skin->get_customStyles()->Length(), 1u);
    EXPECT_EQ(skin->get_customStyles()->Data()[0], nullptr);
}

TEST(GUISkin, TheIndexIgnoresCaseAndCustomStylesReplaceStandardOnes)
{
    Register();
    GUISkin* skin = pravik::New<GUISkin>();
    EXPECT_EQ(skin->FindStyle(System::String::New("BOX")), skin->box); // built on first lookup
    for (int32_t i = 0; i < GUISkin::kStandardStyleCount; ++i)
    {
        ASSERT_NE(skin->StandardStyle(i), nullptr);
        EXPECT_EQ(Record(skin->StandardStyle(i)).name->ToUtf8(), GUISkin::StandardStyleKey(i));
    }
    pravik::Array<GUIStyle*>* walked = skin->Styles();
    ASSERT_EQ(walked->Length(), 20u);
    EXPECT_EQ(walked->Data()[4], skin->window); // window comes after the first four

    GUIStyle* custom = pravik::New<GUIStyle>();
    custom->set_name(System::String::New("Button"));
    GUIStyle* nameless = pravik::New<GUIStyle>();
    GUIStyle* extra = pravik::New<GUIStyle>();
    extra->set_name(System::String::New("Fancy"));
    GUIStyle* standardButton = skin->button;
    skin->set_customStyles(pravik::Array<GUIStyle*>::New({custom, nullptr, nameless, extra}));
    EXPECT_EQ(skin->FindStyle(System::String::New("button")), custom);
    EXPECT_EQ(skin->FindStyle(System::String::New("fancy")), extra);
    walked = skin->Styles();
    ASSERT_EQ(walked->Length(), 21u);
    for (uint32_t i = 0; i < walked->Length(); ++i)
        EXPECT_NE(walked->Data()[i], standardButton);
    EXPECT_EQ(walked->Data()[1], custom); // a replaced entry keeps its place
    // The nameless style is left out with an error, the skin stays usable.
    ASSERT_EQ(g_Natives->calls.size(), 1u);
    EXPECT_NE(g_Natives->calls[0].find("Internal_Log(0"), std::string::npos) << g_Natives->calls[0];
}

TEST(GUISkin, MissingStylesGiveTheErrorStyleAndANullArrayIsLogged)
{
    Register();
    GUISkin* skin = pravik::New<GUISkin>();
    GUIStyle* error = skin->GetStyle(System::String::New("nothing"));
    EXPECT_EQ(error, GUISkin::get_error());
    EXPECT_TRUE(Record(error).stretchHeight);
    EXPECT_EQ(At<FakeState>(error->get_normal()->m_Ptr).textColor.r, 1.0f);
    EXPECT_EQ(At<FakeState>(error->get_normal()->m_Ptr).textColor.g, 0.0f);
    ASSERT_EQ(g_Natives->calls.size(), 1u);
    EXPECT_NE(g_Natives->calls[0].find("Internal_Log(2, \"Unable to find style 'nothing' in skin 'TestSkin'"),
              std::string::npos)
        << g_Natives->calls[0];

    g_Natives->calls.clear();
    skin->m_CustomStyles = nullptr;
    skin->Apply();
    ASSERT_EQ(g_Natives->calls.size(), 1u);
    EXPECT_NE(g_Natives->calls[0].find("Internal_Log(3"), std::string::npos) << g_Natives->calls[0];
    EXPECT_EQ(skin->FindStyle(System::String::New("Label")), skin->label);

    g_Calls.clear();
    GUISkin* other = pravik::New<GUISkin>();
    other->set_font(nullptr); // not current: the default font stays
    EXPECT_TRUE(g_Calls.empty());
    other->MakeCurrent();
    EXPECT_EQ(GUISkin::current, other);
    other->set_font(nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"SetDefaultFont", "SetDefaultFont"}));
}
} // namespace
