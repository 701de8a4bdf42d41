#pragma once
// The platform-services demonstration windows. A FeatureDemo opens on an
// information panel about its feature; its button switches to the feature's
// controls, drawn in the window's scroll view above the results and the back
// button. An UnavailableFeatureDemo only says that its feature has no
// platform service here. The further classes below carry no behaviour of
// their own: they stand for features that have nothing to demonstrate.
#include <cstdint>

#include "game/plugins/console/DebugMenuWindow.h"
#include "managed/engine/imgui/GUILayout.h"
#include "platform/pravik/Array.h"

namespace TavroEngine
{
class GUIStyle;
}

namespace game
{

class FeatureDemo : public ResultWindow
{
    PRAVIK_OBJECT(FeatureDemo, ResultWindow)
public:
    void Ctor();
    void Start() override;
    void OnGUIWindow() override;
    // The feature's controls; overrides call the base first.
    virtual void DisplayFeatureFunctionalities() {}

    // A section title in the demos' section style.
    static void DrawSectionTitle(const char* title);
    // A layout button with a fixed text: whether it was pressed.
    static bool DrawFeatureButton(const char* text);
    static void DrawNote(const char* text);
    static TavroEngine::GUILayout::Options* NoLayoutOptions();

    static constexpr const char* kInfoFormat =
        "Try out {0} through the platform binding; {1} lists each answer below its controls.";
    // Taken out of the object's name for the information text's subject.
    static constexpr const char* kRemovedWord = "Demo";
    static constexpr const char* kInfoSection = "About";
    static constexpr const char* kInfoButton = "Show the controls";
    static constexpr const char* kBackText = "Back";

    System::String* infoText;
    pravik::Array<System::String*>* infoLines;
    bool infoShown;

private:
    void DrawInfoPanel();
};

class UnavailableFeatureDemo : public ResultWindow
{
    PRAVIK_OBJECT(UnavailableFeatureDemo, ResultWindow)
public:
    void Ctor() { ResultWindow::Ctor(); }
    void Start() override;
    void OnGUIWindow() override;

    static constexpr const char* kUnavailableFormat = "{0} has no platform service on this device.";

    System::String* unavailableMessage;
};

// Demos of features the bridge has no native side for.
class AddressBookDemo final : public UnavailableFeatureDemo
{
    PRAVIK_OBJECT(AddressBookDemo, UnavailableFeatureDemo)
public:
    void Ctor() { UnavailableFeatureDemo::Ctor(); }
};
class SharingDemo final : public UnavailableFeatureDemo
{
    PRAVIK_OBJECT(SharingDemo, UnavailableFeatureDemo)
public:
    void Ctor() { UnavailableFeatureDemo::Ctor(); }
};
class MediaLibraryDemo final : public UnavailableFeatureDemo
{
    PRAVIK_OBJECT(MediaLibraryDemo, UnavailableFeatureDemo)
public:
    void Ctor() { UnavailableFeatureDemo::Ctor(); }
};
class NotificationsDemo final : public UnavailableFeatureDemo
{
    PRAVIK_OBJECT(NotificationsDemo, UnavailableFeatureDemo)
public:
    void Ctor() { UnavailableFeatureDemo::Ctor(); }
};
class WebViewDemo final : public UnavailableFeatureDemo
{
    PRAVIK_OBJECT(WebViewDemo, UnavailableFeatureDemo)
public:
    void Ctor() { UnavailableFeatureDemo::Ctor(); }
};

// Demos that draw an empty window.
class ConnectivityDemo final : public ResultWindow
{
    PRAVIK_OBJECT(ConnectivityDemo, ResultWindow)
public:
    void Ctor() { ResultWindow::Ctor(); }
};
class SocialNetworkDemo final : public ResultWindow
{
    PRAVIK_OBJECT(SocialNetworkDemo, ResultWindow)
public:
    void Ctor() { ResultWindow::Ctor(); }
};
class BillingDemo final : public ResultWindow
{
    PRAVIK_OBJECT(BillingDemo, ResultWindow)
public:
    void Ctor() { ResultWindow::Ctor(); }
};
class AddonServicesDemo final : public ResultWindow
{
    PRAVIK_OBJECT(AddonServicesDemo, ResultWindow)
public:
    void Ctor() { ResultWindow::Ctor(); }
};

// The demos' screenshot, saved in the application's data folder.
class ScreenshotFile final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ScreenshotFile, TavroEngine::PravikBehaviour)
public:
    static void CaptureScreenshot();
    static System::String* GetScreenshotPath();

    static constexpr const char* kFileName = "demo-screenshot.png";
};

} // namespace game
