#pragma once

#include <string>

#include "platform/uikit/UIKitMovie.h"
#include "platform/uikit/UIKitView.h"

// The system's player framework, loaded at run time: a bundle that, when the
// system has it, brings the player view controller class. Main thread only.
extern const char* const kUIKitAVKitBundlePath;           // "/System/Library/Frameworks/AVKit.framework"
extern const char* const kUIKitPlayerViewControllerClass; // "AVPlayerViewController"

// Whether the system has the framework (true unless a test says otherwise).
void UIKitSetAVKitInstalled(bool installed);
// Loads a framework bundle: true, with its classes registered, when the
// system has it. Unloading takes its classes away again.
bool UIKitLoadFrameworkBundle(const char* path);
void UIKitUnloadFrameworkBundle(const char* path);
bool UIKitIsFrameworkClassLoaded(const char* className);
// How many times a bundle was loaded (tests see retries).
int UIKitFrameworkLoadCount();

extern const char* const kUIKitSelectorSupportedInterfaceOrientations; // "supportedInterfaceOrientations"
using UIKitSupportedOrientationsMethod = unsigned (*)(UIKitViewController* self);

class UIKitPlayerViewController : public UIKitViewController
{
public:
    UIKitPlayerViewController();
    ~UIKitPlayerViewController() override;

    const char* ClassName() const override { return kUIKitPlayerViewControllerClass; }
    // What an operation installed on the class answers, else every orientation.
    unsigned SupportedInterfaceOrientations() override;

    UIKitMoviePlayer* Player() const { return m_Player; }
    void SetPlayer(UIKitMoviePlayer* player) { m_Player = player; }
    bool ShowsPlaybackControls() const { return m_ShowsControls; }
    void SetShowsPlaybackControls(bool shows) { m_ShowsControls = shows; }
    const std::string& VideoGravity() const { return m_Gravity; }
    void SetVideoGravity(const std::string& gravity) { m_Gravity = gravity; }

    // Presenting and dismissing, not animated: the presenter shows this
    // controller over its own.
    void PresentFrom(UIKitViewController* presenter);
    void Dismiss();
    UIKitViewController* Presenter() const { return m_Presenter; }
    bool IsBeingPresented() const { return false; }
    bool IsBeingDismissed() const { return false; }

private:
    UIKitView m_OwnView{UIKitRect{}};
    UIKitMoviePlayer* m_Player = nullptr;
    bool m_ShowsControls = true;
    std::string m_Gravity = "AVLayerVideoGravityResizeAspect";
    UIKitViewController* m_Presenter = nullptr;
};
