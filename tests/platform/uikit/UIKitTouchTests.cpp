#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/uikit/UIKitTouch.h"
#include "platform/uikit/UIKitView.h"

namespace
{
// Notes each event and keeps one of its touches alive, as the engine's slots do.
class KeepingResponder : public UIKitTouchResponder
{
public:
    ~KeepingResponder() override
    {
        if (kept != nullptr)
            kept->Release();
    }
    void TouchesBegan(const UIKitTouchEvent& event) override { Note("began", event); }
    void TouchesMoved(const UIKitTouchEvent& event) override { Note("moved", event); }
    void TouchesEnded(const UIKitTouchEvent& event) override { Note("ended", event); }
    void TouchesCancelled(const UIKitTouchEvent& event) override { Note("cancelled", event); }
    void Note(const char* what, const UIKitTouchEvent& event)
    {
        calls.push_back(std::string(what) + " " + std::to_string(event.changed.size()) + "/" +
                        std::to_string(event.all.size()));
        if (kept == nullptr)
        {
            kept = event.changed.front();
            kept->Retain();
        }
    }
    std::vector<std::string> calls;
    UIKitTouch* kept = nullptr;
};
} // namespace

TEST(UIKitTouchSource, ContactsLiveFromBeganToTheirEndAndEveryEventKnowsThemAll)
{
    UIKitView window(UIKitRect{0, 0, 320, 480});
    UIKitView child(UIKitRect{10, 20, 100, 100});
    window.AddSubview(&child);
    KeepingResponder responder;
    UIKitTouchSource& source = UIKitTouchSource::Main();
    source.SetResponder(&responder);

    EXPECT_TRUE(source.Touch(1, kUIKitTouchBegan, &child, 5, 6, 1.0));
    EXPECT_FALSE(source.Touch(1, kUIKitTouchBegan, &child, 5, 6, 1.0)); // still in contact
    EXPECT_FALSE(source.Touch(2, kUIKitTouchMoved, &child, 5, 6, 1.0)); // never began
    EXPECT_TRUE(source.Touch(2, kUIKitTouchBegan, &window, 50, 60, 1.1));
    EXPECT_TRUE(source.Touch(1, kUIKitTouchMoved, &child, 7, 9, 1.2));
    EXPECT_EQ(responder.kept->Phase(), kUIKitTouchMoved);
    double x, y;
    responder.kept->LocationInView(&window, x, y);
    EXPECT_EQ(x, 17.0);
    EXPECT_EQ(y, 29.0);
    responder.kept->PreviousLocationInView(nullptr, x, y);
    EXPECT_EQ(x, 5.0);
    EXPECT_TRUE(source.Touch(1, kUIKitTouchEnded, &child, 7, 9, 1.3));
    EXPECT_EQ(source.ContactCount(), 1u);
    // The ended touch is the responder's alone now.
    EXPECT_EQ(responder.kept->ReferenceCount(), 1);
    EXPECT_FALSE(source.Touch(1, kUIKitTouchMoved, &child, 7, 9, 1.4));
    const std::vector<std::string> expected = {"began 1/1", "began 1/2", "moved 1/2", "ended 1/2"};
    EXPECT_EQ(responder.calls, expected);
    source.Reset();
    source.SetResponder(nullptr);
    EXPECT_EQ(source.ContactCount(), 0u);
}
