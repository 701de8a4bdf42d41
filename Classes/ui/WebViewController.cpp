/*
 * Lays a web view and its button over the key window for as long as a page is open. Load attaches
 * both views and starts the request, and a failed load feeds an escaped description back into the
 * same web view. The button's action detaches the views without deleting them, so the same
 * controller can load again; only the destructor frees them.
 */
#include "Classes/ui/WebViewController.h"

#include "runtime/player/PlayerPause.h"

namespace
{
// The description comes from the failing load and may quote the address the
// page was asked for: as text, never as markup of the page.
std::string EscapeHtml(const char* text)
{
    // One pass over the input, so the ampersands it writes are not escaped again: "a<b" becomes
    // "a&lt;b". Null gives an empty string.
    std::string escaped;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c)
    {
        switch (*c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += *c;
        }
    }
    return escaped;
}
} // namespace

std::string WebViewErrorPage(const char* localizedDescription)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" +
           EscapeHtml(localizedDescription) + "</font></center></html>";
}

// The frames stack without a gap: the web view spans 16 to 16 + 432 = 448, where the button
// starts, and the button ends at 448 + 32 = 480.
WebViewController::WebViewController()
    : m_webView(new UIKitWebView(UIKitRect{0.0, 16.0, 320.0, 432.0})),
      m_closeButton(new UIKitButton(kUIKitButtonTypeRoundedRect))
{
    m_webView->SetBackgroundColor(UIKitColor::White());
    m_webView->SetScalesPageToFit(true);
    m_webView->SetDelegate(this);
    m_closeButton->SetFrame(UIKitRect{0.0, 448.0, 320.0, 32.0});
    m_closeButton->SetTitle("Close", kUIKitControlStateNormal);
    m_closeButton->SetBackgroundColor(UIKitColor::Clear());
    m_closeButton->AddTarget([this](UIKitButton* sender) { Action(sender); },
                             kUIKitControlEventTouchUpInside);
}

WebViewController::~WebViewController()
{
    // Both views leave the window, and the delegate is cleared, before the deletes, so neither the
    // window nor the web view is left pointing at something destroyed.
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    m_webView->SetDelegate(nullptr);
    delete m_webView;
    delete m_closeButton;
}

void WebViewController::Load(const char* url)
{
    // Without a key window nothing is attached, but the request is still made.
    if (UIKitWindow* window = UIKitKeyWindow())
    {
        window->AddSubview(m_webView);
        window->AddSubview(m_closeButton);
    }
    UIKitSetStatusBarHidden(false);
    m_webView->LoadRequest(url != nullptr ? url : "");
}

void WebViewController::Action(UIKitButton*)
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    UIKitSetStatusBarHidden(true);
    SetPlayerPause(PlayerPauseState::kRunning, true);
}

void WebViewController::WebViewDidFailLoad(UIKitWebView* webView, const char* localizedDescription)
{
    webView->LoadHTMLString(WebViewErrorPage(localizedDescription), nullptr);
}
