/*
 * Runs the common frame of the demo pages: first an information panel, then, once its button is
 * pressed, the feature's own controls with the results and a back button. Start prepares the
 * panel's text and OnGUIWindow chooses between the two states by infoShown. A concrete demo
 * overrides DisplayFeatureFunctionalities and fills infoLines after calling the base Start.
 * UnavailableFeatureDemo shows a single message instead and uses neither the panel nor the
 * controls. ScreenshotFile is separate from the pages and keeps the name and the path of one image
 * together.
 */
#include "game/plugins/platform_demos/FeatureDemo.h"

#include "managed/engine/core/Application.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/imgui/GUILayout.h"
#include "managed/engine/imgui/GUISkin.h"
#include "platform/pravik/io/File.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::GUI;
using TavroEngine::GUILayout;
using TavroEngine::GUIStyle;

pravik::FieldInfo kFeatureDemoFields[] = {
    PRAVIK_FIELD(FeatureDemo, infoText, pravik::kFieldPrivate),
    PRAVIK_FIELD(FeatureDemo, infoLines, pravik::kFieldFamily),
    PRAVIK_FIELD(FeatureDemo, infoShown, pravik::kFieldPrivate),
};
pravik::MethodInfo kFeatureDemoMethods[] = {
    PRAVIK_CTOR(FeatureDemo, kPublicMethod),
    PRAVIK_METHOD(FeatureDemo, DisplayFeatureFunctionalities, kVirtualMethod),
};
pravik::FieldInfo kUnavailableFields[] = {
    PRAVIK_FIELD(UnavailableFeatureDemo, unavailableMessage, pravik::kFieldPrivate),
};
pravik::MethodInfo kUnavailableMethods[] = {
    PRAVIK_CTOR(UnavailableFeatureDemo, kPublicMethod),
};
pravik::MethodInfo kScreenshotMethods[] = {
    PRAVIK_METHOD(ScreenshotFile, CaptureScreenshot, kStaticMethod),
    PRAVIK_METHOD(ScreenshotFile, GetScreenshotPath, kStaticMethod),
};

} // namespace

PRAVIK_DEFINE_CLASS(FeatureDemo, {.image = kGameImage,
                                  .name = "FeatureDemo",
                                  .fields = kFeatureDemoFields,
                                  .methods = kFeatureDemoMethods});
PRAVIK_DEFINE_CLASS(UnavailableFeatureDemo, {.image = kGameImage,
                                             .name = "UnavailableFeatureDemo",
                                             .fields = kUnavailableFields,
                                             .methods = kUnavailableMethods});
PRAVIK_DEFINE_CLASS(AddressBookDemo, {.image = kGameImage, .name = "AddressBookDemo"});
PRAVIK_DEFINE_CLASS(SharingDemo, {.image = kGameImage, .name = "SharingDemo"});
PRAVIK_DEFINE_CLASS(MediaLibraryDemo, {.image = kGameImage, .name = "MediaLibraryDemo"});
PRAVIK_DEFINE_CLASS(NotificationsDemo, {.image = kGameImage, .name = "NotificationsDemo"});
PRAVIK_DEFINE_CLASS(WebViewDemo, {.image = kGameImage, .name = "WebViewDemo"});
PRAVIK_DEFINE_CLASS(ConnectivityDemo, {.image = kGameImage, .name = "ConnectivityDemo"});
PRAVIK_DEFINE_CLASS(SocialNetworkDemo, {.image = kGameImage, .name = "SocialNetworkDemo"});
PRAVIK_DEFINE_CLASS(BillingDemo, {.image = kGameImage, .name = "BillingDemo"});
PRAVIK_DEFINE_CLASS(AddonServicesDemo, {.image = kGameImage, .name = "AddonServicesDemo"});
PRAVIK_DEFINE_CLASS(ScreenshotFile, {.image = kGameImage,
                                     .name = "ScreenshotFile",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .methods = kScreenshotMethods});

TavroEngine::GUILayout::Options* FeatureDemo::NoLayoutOptions()
{
    // An empty array, not null, made anew on each call, so no caller can disturb the options of
    // another.
    return pravik::Array<TavroEngine::GUILayoutOption*>::New(0);
}

void FeatureDemo::Ctor()
{
    ResultWindow::Ctor();
    // A demo without extra lines leaves this empty array in place, and DrawInfoPanel then simply
    // draws none. It must not be null, because the loop there reads its length unchecked.
    infoLines = pravik::Array<String*>::New(0);
}

void FeatureDemo::Start()
{
    ResultWindow::Start();
    infoShown = true;
    String* name = get_gameObject()->get_name();
    // The format receives the object's name twice: first with every occurrence of kRemovedWord
    // taken out, then as it stands. Renaming the object therefore changes the panel's text, though
    // only before Start has run.
    infoText = String::Format(kInfoFormat, name->Replace(String::New(kRemovedWord), String::Empty()), name);
}

void FeatureDemo::OnGUIWindow()
{
    DrawTitle();
    TouchScrollView* scroll = pravik::NotNull(get_ScrollView());
    scroll->BeginScrollView(NoLayoutOptions());
    // The scroll view closes even when a control fails, so the layout's
    // groups stay balanced for the rest of the pass.
    try
    {
        if (infoShown)
            DrawInfoPanel();
        else
            DisplayFeatureFunctionalities();
    }
    catch (...)
    {
        // The rethrow passes the same exception on, so the results and the back button below are
        // skipped in a failing pass. The normal path closes the view separately, so each path ends
        // it once.
        scroll->EndScrollView();
        throw;
    }
    scroll->EndScrollView();
    // Read again because DrawInfoPanel may have just cleared it. In the pass where its button is
    // pressed, the results and the back button are already drawn, while the feature's controls
    // follow in the next pass. As long as the panel is up there is no back button.
    if (infoShown)
    {
        GUILayout::ExpandingSpace();
        return;
    }
    DrawResults();
    DrawBackButton(String::New(kBackText));
}

void FeatureDemo::DrawInfoPanel()
{
    DrawSectionTitle(kInfoSection);
    GUILayout::Box(infoText, NoLayoutOptions());
    for (uint32_t i = 0; i < infoLines->Length(); ++i)
        GUILayout::Box(infoLines->Data()[i], NoLayoutOptions());
    // Nothing but Start sets the flag again, so the panel does not return once it has been
    // dismissed.
    if (DrawFeatureButton(kInfoButton))
        infoShown = false;
}

void FeatureDemo::DrawSectionTitle(const char* title)
{
    // Works on a copy of the skin's label, so the bold, centred look stays with section titles and
    // does not spread to ordinary labels.
    auto* style = pravik::New<GUIStyle>(pravik::NotNull(pravik::NotNull(GUI::get_skin())->get_label()));
    style->set_alignment(TavroEngine::TextAnchor::MiddleCenter);
    style->set_fontStyle(TavroEngine::FontStyle::Bold);
    GUILayout::Label(String::New(title), style, NoLayoutOptions());
}

bool FeatureDemo::DrawFeatureButton(const char* text)
{
    return GUILayout::Button(String::New(text), NoLayoutOptions());
}

void FeatureDemo::DrawNote(const char* text)
{
    GUILayout::Box(String::New(text), NoLayoutOptions());
}

void UnavailableFeatureDemo::Start()
{
    // Goes to ResultWindow directly, since this page has no info panel to prepare. The message is
    // formatted once here and OnGUIWindow only draws it.
    ResultWindow::Start();
    unavailableMessage = String::Format(kUnavailableFormat, get_gameObject()->get_name());
}

void UnavailableFeatureDemo::OnGUIWindow()
{
    DrawTitle();
    GUILayout::Box(unavailableMessage, FeatureDemo::NoLayoutOptions());
    GUILayout::ExpandingSpace();
    DrawBackButton(String::New(FeatureDemo::kBackText));
}

void ScreenshotFile::CaptureScreenshot()
{
    // Passes the bare file name without a folder. Each capture uses the same name, so there is one
    // screenshot file and not a series.
    TavroEngine::Application::CaptureScreenshot(String::New(kFileName));
}

String* ScreenshotFile::GetScreenshotPath()
{
    // Builds the path from the same kFileName that the capture uses, so the two must change
    // together. It does not check that the file exists, and a path comes back even before the
    // first capture.
    return System::IO::Path::Combine(TavroEngine::Application::get_persistentDataPath(),
                                     String::New(kFileName));
}

} // namespace game
