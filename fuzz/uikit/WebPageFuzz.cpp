// A web view's load of a local page from arbitrary bytes: the first line is
// the rest of a file URL after a folder of the target's own (a path, which
// may hold percent escapes, a query or a fragment), the rest the page the
// folder holds. A load ends on the run loop's next pass and either fails
// with a description or shows a file's bytes under the address loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UIKitWebView.h"

namespace
{
class Recorder final : public UIKitWebViewDelegate
{
public:
    void WebViewDidFinishLoad(UIKitWebView*) override { ++finished; }
    void WebViewDidFailLoad(UIKitWebView*, const char* description) override
    {
        if (description == nullptr || *description == '\0')
            std::abort();
        ++failed;
    }
    int finished = 0;
    int failed = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = []
    {
        std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("tavro-fuzz-web-" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t end = input.find('\n');
    const std::string rest = input.substr(0, end);
    const std::string page = end == std::string::npos ? std::string() : input.substr(end + 1);
    const std::filesystem::path file = folder / "page.html";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << page;
    Recorder recorder;
    const std::string url = "file://" + folder.string() + "/" + rest;
    {
        UIKitWebView view(UIKitRect{});
        view.SetDelegate(&recorder);
        view.LoadRequest(url);
        UIKitRunLoop::Main().RunOnce(0);
        if (view.IsLoading() || recorder.finished + recorder.failed != 1)
            std::abort();
        if (recorder.finished == 1 && view.DocumentURL() != url)
            std::abort();
        // An address of the page itself, escapes aside, shows it whole.
        const bool plain =
            rest.rfind("page.html", 0) == 0 && (rest.size() == 9 || rest[9] == '?' || rest[9] == '#');
        if (plain && (recorder.finished != 1 || view.Document() != page))
            std::abort();
    }
    UIKitRunLoop::Main().Reset();
    return 0;
}
