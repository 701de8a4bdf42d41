/*
 * Loads local pages into a web view that stores their text, and keeps button titles and actions
 * and the status bar flag. LoadRequest tells the delegate that loading started and queues Finish
 * on the main run loop, which reads the file and reports success or failure. Each load takes a new
 * generation number, so a queued Finish that has been overtaken does nothing. URLs of other
 * schemes fail with a network error.
 */
#include "platform/uikit/UIKitWebView.h"

#include <cstdio>
#include <sys/stat.h>

#include "platform/uikit/UIKitRunLoop.h"

namespace
{
constexpr const char* kFileNotFound = "The requested file could not be found.";
constexpr const char* kFileTooLarge = "The file is too large to show.";
constexpr const char* kNoNetwork = "Could not connect to the server.";
constexpr const char* kBadURL = "The URL is not valid.";

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path of a file URL ("file://" and an absolute path, or "file:" and
// one), percent escapes decoded; false for anything else or for an escape
// that decodes to NUL.
bool FilePathOf(const std::string& url, std::string& path)
{
    std::string rest;
    if (url.rfind("file://", 0) == 0)
        rest = url.substr(7);
    else if (url.rfind("file:", 0) == 0)
        rest = url.substr(5);
    else
        return false;
    // Removes the host name but keeps the slash after it. Any other host leaves a rest that does
    // not begin with a slash and is refused below.
    if (rest.rfind("localhost/", 0) == 0)
        rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/')
        return false;
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i)
    {
        // The query and fragment are cut before decoding, so an escaped %3F stays in the path as a
        // question mark.
        if (rest[i] == '?' || rest[i] == '#')
            break;
        if (rest[i] != '%')
        {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the string, so a cut-off escape such as "%2" at the end is
        // refused. "%20" gives 2 * 16 + 0 = 32, a space.
        const int high = i + 2 < rest.size() ? HexDigitValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(rest[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return false;
        path += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// The page of a file URL, or the reason none can be shown.
bool ReadPage(const std::string& path, std::string& page, const char*& error)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        error = kFileNotFound;
        return false;
    }
    // Checked before the buffer is sized; a file of exactly the maximum is still accepted.
    if (uint64_t(info.st_size) > kUIKitWebViewMaximumPage)
    {
        error = kFileTooLarge;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = kFileNotFound;
        return false;
    }
    page.resize(size_t(info.st_size));
    const size_t read = page.empty() ? 0 : std::fread(page.data(), 1, page.size(), file);
    std::fclose(file);
    // Drops the unfilled tail if fewer bytes were read than the file's reported size.
    page.resize(read);
    return true;
}

bool g_StatusBarHidden = false;
} // namespace

UIKitWebView::UIKitWebView(const UIKitRect& frame)
    : UIKitView(frame), m_Self(std::make_shared<UIKitWebView*>(this))
{
}

// Clears the shared pointer to the view, so a load still in the queue finds null and does not
// touch the destroyed view.
UIKitWebView::~UIKitWebView()
{
    *m_Self = nullptr;
}

void UIKitWebView::LoadRequest(const std::string& url)
{
    // The queued block carries its own number. If a second load starts before the first finishes,
    // the delegate hears two starts but only the second one's result.
    const uint64_t generation = ++m_Generation;
    m_Loading = true;
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(this);
    std::weak_ptr<UIKitWebView*> self = m_Self;
    UIKitRunLoop::Main().DispatchAsync(
        [self, generation, url]
        {
            if (auto alive = self.lock(); alive != nullptr && *alive != nullptr)
                (*alive)->Finish(generation, url);
        });
}

void UIKitWebView::Finish(uint64_t generation, const std::string& url)
{
    if (generation != m_Generation)
        return; // a later load took its place
    m_Loading = false;
    std::string path;
    std::string page;
    const char* error = nullptr;
    // Text without a colon has no scheme and counts as a bad URL; any scheme but "file:" is
    // reported as unreachable.
    if (url.rfind("file:", 0) != 0)
        error = url.find(':') == std::string::npos ? kBadURL : kNoNetwork;
    else if (!FilePathOf(url, path))
        error = kBadURL;
    else
        ReadPage(path, page, error);
    // A failed load leaves the previous document and its URL in place.
    if (error != nullptr)
    {
        if (m_Delegate != nullptr)
            m_Delegate->WebViewDidFailLoad(this, error);
        return;
    }
    m_Document = std::move(page);
    m_DocumentURL = url;
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidFinishLoad(this);
}

void UIKitWebView::LoadHTMLString(const std::string& html, const char* baseURL)
{
    // Overtakes any load still queued. The document is set at once and the delegate is not called.
    ++m_Generation;
    m_Loading = false;
    m_Document = html;
    m_DocumentURL = baseURL != nullptr ? baseURL : "about:blank";
}

UIKitButton::UIKitButton(int buttonType) : UIKitView(UIKitRect{}), m_Type(buttonType) {}

// Each state has at most one entry. A null title is stored as an empty one, which Title then
// returns instead of falling back to the normal state's title.
void UIKitButton::SetTitle(const char* title, int state)
{
    for (auto& entry : m_Titles)
        if (entry.first == state)
        {
            entry.second = title != nullptr ? title : "";
            return;
        }
    m_Titles.emplace_back(state, title != nullptr ? title : "");
}

std::string UIKitButton::Title(int state) const
{
    for (const auto& entry : m_Titles)
        if (entry.first == state)
            return entry.second;
    for (const auto& entry : m_Titles)
        if (entry.first == kUIKitControlStateNormal)
            return entry.second;
    return "";
}

void UIKitButton::AddTarget(std::function<void(UIKitButton*)> action, unsigned events)
{
    m_Targets.push_back(Target{std::move(action), events});
}

void UIKitButton::SendActions(unsigned events)
{
    // An action may remove the button or add targets: walk a copy.
    const std::vector<Target> targets = m_Targets;
    // One shared bit is enough: sending events 3 runs targets registered for 1 or for 2, each
    // once.
    for (const Target& target : targets)
        if ((target.events & events) != 0)
            target.action(this);
}

void UIKitSetStatusBarHidden(bool hidden)
{
    g_StatusBarHidden = hidden;
}

bool UIKitIsStatusBarHidden()
{
    return g_StatusBarHidden;
}
