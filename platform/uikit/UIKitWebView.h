#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIKitView.h"

// A web view and a button, the two controls the shell shows over the game.
// The web view renders nothing: it keeps the document it loaded (the text of
// a page, or the HTML it was given) for whoever looks. It reaches no network:
// file URLs load from disk, every other address fails as unreachable. Loads
// finish on the main run loop's next pass, as the platform's do. Main thread
// only.
class UIKitWebView;

class UIKitWebViewDelegate
{
public:
    virtual ~UIKitWebViewDelegate() = default;
    virtual void WebViewDidStartLoad(UIKitWebView*) {}
    virtual void WebViewDidFinishLoad(UIKitWebView*) {}
    virtual void WebViewDidFailLoad(UIKitWebView* webView, const char* localizedDescription) = 0;
};

struct UIKitColor
{
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
    static UIKitColor White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static UIKitColor Clear() { return {}; }
    bool operator==(const UIKitColor&) const = default;
};

// The largest page a file URL may load.
constexpr uint64_t kUIKitWebViewMaximumPage = 16u << 20;

class UIKitWebView : public UIKitView
{
public:
    explicit UIKitWebView(const UIKitRect& frame);
    ~UIKitWebView() override;

    void SetBackgroundColor(const UIKitColor& color) { m_Background = color; }
    const UIKitColor& BackgroundColor() const { return m_Background; }
    void SetScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }
    bool ScalesPageToFit() const { return m_ScalesPageToFit; }
    void SetDelegate(UIKitWebViewDelegate* delegate) { m_Delegate = delegate; }

    // Starts loading the address; a load still pending is dropped.
    void LoadRequest(const std::string& url);
    // Shows the HTML at once (baseURL may be null).
    void LoadHTMLString(const std::string& html, const char* baseURL);
    bool IsLoading() const { return m_Loading; }
    const std::string& Document() const { return m_Document; }
    const std::string& DocumentURL() const { return m_DocumentURL; }

private:
    void Finish(uint64_t generation, const std::string& url);

    UIKitColor m_Background;
    bool m_ScalesPageToFit = false;
    UIKitWebViewDelegate* m_Delegate = nullptr;
    bool m_Loading = false;
    uint64_t m_Generation = 0;
    std::string m_Document;
    std::string m_DocumentURL;
    std::shared_ptr<UIKitWebView*> m_Self; // what a queued load finds, null once destroyed
};

// Button types as the platform numbers them (1: the rounded rectangle).
constexpr int kUIKitButtonTypeRoundedRect = 1;
constexpr int kUIKitControlStateNormal = 0;
constexpr unsigned kUIKitControlEventTouchUpInside = 64;

class UIKitButton : public UIKitView
{
public:
    explicit UIKitButton(int buttonType);

    int ButtonType() const { return m_Type; }
    void SetTitle(const char* title, int state);
    // The title of the state, or the normal state's ("" without one).
    std::string Title(int state) const;
    void SetBackgroundColor(const UIKitColor& color) { m_Background = color; }
    const UIKitColor& BackgroundColor() const { return m_Background; }
    void AddTarget(std::function<void(UIKitButton* sender)> action, unsigned events);
    // What the driver makes happen: the events reach the actions added for them.
    void SendActions(unsigned events);

private:
    struct Target
    {
        std::function<void(UIKitButton*)> action;
        unsigned events;
    };
    int m_Type;
    UIKitColor m_Background;
    std::vector<std::pair<int, std::string>> m_Titles;
    std::vector<Target> m_Targets;
};

// The status bar's visibility (shown until the shell or a test hides it).
void UIKitSetStatusBarHidden(bool hidden);
bool UIKitIsStatusBarHidden();
