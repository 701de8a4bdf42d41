#pragma once

#include <string>

#include "platform/uikit/UIKitView.h"
#include "platform/uikit/UIKitWebView.h"

// A web page over the game in the key window, with a "Close" button below
// it. Closing removes both, hides the status bar again and sets the player
// running; a page that fails to load is replaced by a short error page.
class WebViewController : public UIKitViewController, public UIKitWebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;

    const char* ClassName() const override { return "WebViewController"; }

    void Load(const char* url);
    // The close button's action.
    void Action(UIKitButton* sender);

    UIKitWebView* WebView() const { return m_webView; }
    UIKitButton* CloseButton() const { return m_closeButton; }

    void WebViewDidStartLoad(UIKitWebView*) override {}
    void WebViewDidFinishLoad(UIKitWebView*) override {}
    void WebViewDidFailLoad(UIKitWebView* webView, const char* localizedDescription) override;

private:
    UIKitWebView* m_webView;    // owned
    UIKitButton* m_closeButton; // owned
};

// The error page for a failure's description, which is shown as text:
// markup in it is escaped.
std::string WebViewErrorPage(const char* localizedDescription);
