/*
 * Imitates a framework that may or may not be present and the player controller it brings. Three
 * file-level variables hold whether it is installed, whether it is loaded and how many loads were
 * tried. The controller tracks its presenter by plain pointer and unlinks itself when dismissed or
 * destroyed.
 */
#include "platform/uikit/UIKitAVKit.h"

#include <cstring>

const char* const kUIKitAVKitBundlePath = "/System/Library/Frameworks/AVKit.framework";
const char* const kUIKitPlayerViewControllerClass = "AVPlayerViewController";
const char* const kUIKitSelectorSupportedInterfaceOrientations = "supportedInterfaceOrientations";

namespace
{
bool g_Installed = true;
bool g_Loaded = false;
int g_LoadCount = 0;
constexpr unsigned kEveryOrientation = 30;
} // namespace

void UIKitSetAVKitInstalled(bool installed)
{
    g_Installed = installed;
    // Installing it again does not load it; that takes another UIKitLoadFrameworkBundle call.
    if (!installed)
        g_Loaded = false;
}

bool UIKitLoadFrameworkBundle(const char* path)
{
    // Counted before the checks, so refused loads count as well.
    ++g_LoadCount;
    if (path == nullptr || std::strcmp(path, kUIKitAVKitBundlePath) != 0 || !g_Installed)
        return false;
    if (!g_Loaded)
        UIKitRegisterClass(kUIKitPlayerViewControllerClass, "UIViewController");
    g_Loaded = true;
    return true;
}

void UIKitUnloadFrameworkBundle(const char* path)
{
    if (path != nullptr && std::strcmp(path, kUIKitAVKitBundlePath) == 0)
        g_Loaded = false;
}

bool UIKitIsFrameworkClassLoaded(const char* className)
{
    return g_Loaded && className != nullptr && std::strcmp(className, kUIKitPlayerViewControllerClass) == 0;
}

int UIKitFrameworkLoadCount()
{
    return g_LoadCount;
}

UIKitPlayerViewController::UIKitPlayerViewController()
{
    // The base class is given the address of a member, which is why the destructor takes that view
    // out of its superview before the member goes away.
    SetView(&m_OwnView);
}

UIKitPlayerViewController::~UIKitPlayerViewController()
{
    Dismiss();
    m_OwnView.RemoveFromSuperview();
}

unsigned UIKitPlayerViewController::SupportedInterfaceOrientations()
{
    // The method is looked up on each call, so one installed on the class later takes effect on
    // existing controllers.
    auto method = reinterpret_cast<UIKitSupportedOrientationsMethod>(
        UIKitClassGetOwnMethod(ClassName(), kUIKitSelectorSupportedInterfaceOrientations));
    return method != nullptr ? method(this) : kEveryOrientation;
}

void UIKitPlayerViewController::PresentFrom(UIKitViewController* presenter)
{
    if (presenter == nullptr || presenter == this)
        return;
    presenter->SetPresentedViewController(this);
    m_Presenter = presenter;
}

void UIKitPlayerViewController::Dismiss()
{
    // The presenter may be showing another controller by now, and that one must stay.
    if (m_Presenter != nullptr && m_Presenter->PresentedViewController() == this)
        m_Presenter->SetPresentedViewController(nullptr);
    m_Presenter = nullptr;
}
