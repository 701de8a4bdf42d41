// The sharing feature where the platform has no sharing services: every
// request pauses the game and, finding its service unavailable, resumes it
// and answers at once; composers shown once their loads are done.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgePause.h"
#include "game/plugins/sharing/ShareComposers.h"
#include "game/plugins/sharing/Sharing.h"
#include "game/plugins/web/WebRequest.h"
#include "managed/engine/core/Time.h"
#include "platform/uikit/UIKitSystemLog.h"
#include "runtime/bindings/scripting/DebugPlatform.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/settings/TimeManager.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TemporaryFolder.h"

namespace SharingTests
{
namespace
{

using game::BridgePause;
using game::Sharing;
using game::SharingCompletion;
using game::SharingResult;
using System::String;
using TavroEngine::Time;

// Global because the log sink is a plain function without a context pointer. SetUp empties it, so
// each test counts from zero.
std::vector<std::string> g_Lines;
void CollectSharingLine(const std::string& record)
{
    // Keeps only the first line of a record. Without a line break, find gives npos and substr then
    // keeps the whole text.
    g_Lines.push_back(record.substr(0, record.find('\n')));
}

// Makes the scene run as a debug build. An unhandled exception ends the whole test process, as the
// interface requires a function that does not return.
class DebugBuild final : public IDebugPlatform
{
public:
    bool IsDebugBuild() override { return true; }
    [[noreturn]] void EndOnUnhandledException() override { std::abort(); }
};

String* S(const char* text)
{
    return String::New(text);
}

class SharingScene : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        // The clock must be in the manager table before a test sets or reads Time, and it is put
        // back to its start state so that no time scale carries over.
        SetManagerPtrInTable(kManagerTimeManager, m_Clock);
        m_Clock->ResetTime(true);
        SetDebugPlatform(&m_Build);
        game::DebugConsole::instance = nullptr;
        // The sink that was in place is kept, so that TearDown can hand it back.
        m_Sink = UIKitSetSystemLogSink(&CollectSharingLine);
        g_Lines.clear();
        game::WebRequest::s_Runner = nullptr;
        // Added last, once the clock, the debug platform and the log sink are in place, so
        // anything the component does while being added already meets them.
        m_Sharing = MakeGameObject("sharing")->AddComponent<Sharing>();
    }
    void TearDown() override
    {
        UIKitSetSystemLogSink(m_Sink);
        game::DebugConsole::instance = nullptr;
        // m_Build is a member of the fixture, so the pointer to it is withdrawn before the fixture
        // goes.
        SetDebugPlatform(nullptr);
        // The pause state is static. Resetting it keeps a test that failed with the game paused
        // from spoiling the next one.
        BridgePause::IsPaused = false;
        BridgePause::SavedTimeScale = 1.0f;
        // The table entry is cleared before the clock is destroyed, so no lookup can return a
        // dangling pointer in between.
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DestroyObjectUnchecked(m_Clock);
        GameSceneTest::TearDown();
    }
    // A callback that notes each result with whether the game was paused.
    SharingCompletion* Note()
    {
        // A result of 0 is noted as "0" with the game running and as "0 paused" if the pause still
        // holds, so one string comparison checks both the answer and its timing. The delegate
        // keeps a pointer to the fixture and must not run after it.
        return pravik::NewDelegate<SharingCompletion>(
            [this](SharingResult result)
            { m_Results.push_back(std::to_string(int(result)) + (BridgePause::IsPaused ? " paused" : "")); });
    }
    void Frame()
    {
        GetBehaviourManager().Update();
        EndFrame();
    }

    TimeManager* m_Clock = nullptr;
    DebugBuild m_Build;
    UIKitSystemLogSink m_Sink = nullptr;
    Sharing* m_Sharing = nullptr;
    std::vector<std::string> m_Results;
};

TEST_F(SharingScene, APlainTextMailPausesThenResumesAndAnswersZeroAtOnce)
{
    // A scale other than 1 shows that resuming brings back the saved value and not simply normal
    // speed. 0.75 is exact in binary, so plain equality is enough below.
    Time::set_timeScale(0.75f);
    m_Sharing->SendPlainTextMail(S("Hi"), S("Body"), pravik::Array<String*>::New({S("a@b.c")}), Note());
    // One element also proves that the callback ran exactly once.
    EXPECT_EQ(m_Results, std::vector<std::string>{"0"}) << "answered, and resumed before the answer";
    EXPECT_EQ(Time::get_timeScale(), 0.75f);
    EXPECT_EQ(g_Lines,
              (std::vector<std::string>{"Is the service available? False", "Mail sharing finished: Closed"}));
}

TEST_F(SharingScene, EveryDirectRequestEndsAtOnceWithTheGameRunning)
{
    struct Case
    {
        const char* name;
        std::function<void(Sharing*, SharingCompletion*)> request;
        // How many log lines the request should write. The answer is 0 in every case, so this
        // count is what tells the paths apart, such as 3 for a text on the application and 2 for
        // an empty one.
        size_t lines;
    };
    using Bytes = Sharing::Bytes;
    // The table mixes proper requests with ones lacking their content: no texture, an empty text,
    // no image bytes, an empty address. Each must still call back, or a caller waiting for the
    // answer would hang.
    const Case cases[] = {
        {"text message", [](Sharing* s, SharingCompletion* c) { s->SendTextMessage(S("hi"), nullptr, c); },
         2},
        {"html mail",
         [](Sharing* s, SharingCompletion* c) { s->SendHTMLTextMail(S("s"), S("<b/>"), nullptr, c); }, 2},
        {"mail without a texture",
         [](Sharing* s, SharingCompletion* c)
         { s->SendMailWithTexture(S("s"), S("b"), false, nullptr, nullptr, c); },
         3},
        {"text on the application", [](Sharing* s, SharingCompletion* c) { s->ShareTextOnApp(S("hi"), c); },
         3},
        {"empty text on the application",
         [](Sharing* s, SharingCompletion* c) { s->ShareTextOnApp(S(""), c); }, 2},
        {"no image on the application",
         [](Sharing* s, SharingCompletion* c) { s->ShareImageOnApp(static_cast<Bytes*>(nullptr), c); }, 2},
        {"image on the application",
         [](Sharing* s, SharingCompletion* c) {
             // The two bytes are no real image. They only need to be present, which takes this
             // case past the point where the null array above ends, hence one line more.
             s->ShareImageOnApp(Bytes::New({1, 2}), c);
         },
         3},
        {"text on the share sheet", [](Sharing* s, SharingCompletion* c) { s->ShareTextMessage(S("hi"), c); },
         1},
        {"empty address", [](Sharing* s, SharingCompletion* c) { s->ShareURL(S("see"), S(""), c); }, 2},
        {"image bytes", [](Sharing* s, SharingCompletion* c) { s->ShareImage(S("see"), Bytes::New({1}), c); },
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Results and lines pile up in shared vectors, so both are emptied before each request to
        // make the counts below belong to one case.
        m_Results.clear();
        g_Lines.clear();
        c.request(m_Sharing, Note());
        EXPECT_EQ(m_Results, std::vector<std::string>{"0"});
        EXPECT_FALSE(BridgePause::IsPaused);
        EXPECT_EQ(g_Lines.size(), c.lines);
    }
}

TEST_F(SharingScene, AComposerIsShownOnlyOnceItsLoadIsDoneAndEachKindTakesItsOwnPath)
{
    auto* mail = pravik::New<game::MailShareComposer>();
    // The flag is set by hand and no load is running, so the test alone decides when the composer
    // becomes ready.
    mail->isLoadingAttachment = true;
    m_Sharing->ShowView(mail, Note());
    // Two frames rather than one, to show that the wait is checked again and does not give up
    // after its first look.
    Frame();
    Frame();
    EXPECT_TRUE(m_Results.empty()) << "waits while the attachment loads";
    // The pause belongs to the showing, not to the wait: the game goes on while an attachment
    // loads.
    EXPECT_FALSE(BridgePause::IsPaused);
    mail->isLoadingAttachment = false;
    // A single frame after the flag drops is enough for the waiting request to show the mail and
    // to be answered.
    Frame();
    EXPECT_EQ(m_Results, std::vector<std::string>{"0"});
    // The line is looked for anywhere because the log has been gathering since the start of the
    // test. The ready composers below are held to it as their last line.
    EXPECT_NE(std::find(g_Lines.begin(), g_Lines.end(), "Mail sharing finished: Closed"), g_Lines.end());

    struct Case
    {
        const char* name;
        game::IShareView* view;
        const char* finished;
    };
    // Each view is passed through the common interface, so the finishing text shows which path
    // ShowView chose. The two sheets end with the same text, so it does not tell those two apart.
    const Case cases[] = {
        {"message", pravik::New<game::MessageShareComposer>(), "Message sharing finished: Closed"},
        {"application", pravik::New<game::AppShareComposer>(), "Application sharing finished: Closed"},
        {"first social service", pravik::New<game::SocialShareComposerA>(),
         "Social sharing (A) finished: Closed"},
        {"second social service", pravik::New<game::SocialShareComposerB>(),
         "Social sharing (B) finished: Closed"},
        {"share sheet", pravik::New<game::ShareSheet>(), "Sharing finished: Closed"},
        {"social share sheet", pravik::New<game::SocialShareSheet>(), "Sharing finished: Closed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Results.clear();
        g_Lines.clear();
        // No frame is run between this call and the checks, which is what proves that a ready
        // composer is not put off.
        m_Sharing->ShowView(c.view, Note());
        EXPECT_EQ(m_Results, std::vector<std::string>{"0"}) << "a ready composer is shown at once";
        ASSERT_FALSE(g_Lines.empty());
        EXPECT_EQ(g_Lines.back(), c.finished);
    }
}

TEST_F(SharingScene, ComposersKeepWhatTheyAreGiven)
{
    auto* mail = pravik::New<game::MailShareComposer>();
    // A full attachment is set first so that the null image has data, a file name and a type to
    // clear.
    mail->AddAttachment(Sharing::Bytes::New({7}), S("a.bin"), S("application/octet-stream"));
    mail->AddImage(nullptr);
    EXPECT_EQ(mail->get_AttachmentData(), nullptr) << "no texture clears the attachment";
    EXPECT_EQ(mail->get_AttachmentFileName(), nullptr);
    EXPECT_EQ(mail->get_MimeType(), nullptr);

    auto* texture = pravik::New<TavroEngine::Texture2D>(2, 2);
    mail->AddImage(texture);
    ASSERT_NE(mail->get_AttachmentData(), nullptr);
    // A PNG file opens with an 8-byte signature, so more than 8 bytes means that something follows
    // it. The pixels themselves are not checked.
    EXPECT_GT(mail->get_AttachmentData()->Length(), 8u);
    EXPECT_EQ(mail->get_MimeType()->ToUtf8(), game::ShareTexts::kPngMimeType);

    auto* social = pravik::New<game::SocialShareSheet>();
    // An empty list is refused: the three options the sheet started with stay in place.
    social->set_ExcludedShareOptions(game::ShareSheet::Options::New(uint32_t(0)));
    ASSERT_EQ(social->get_ExcludedShareOptions()->Length(), 3u);
    EXPECT_EQ(social->get_ExcludedShareOptions()->Data()[0], 5);
    EXPECT_EQ(social->get_ExcludedShareOptions()->Data()[2], 1);
    // The log was emptied in SetUp, so the count covers the whole test so far: the composer steps
    // above wrote nothing, and the refused list wrote the one line.
    EXPECT_EQ(g_Lines.size(), 1u) << "a warning, and the list stays";
    // The numbers run against the letters: A is service 1 and B is service 0.
    EXPECT_EQ(pravik::New<game::SocialShareComposerA>()->get_ServiceType(), 1);
    EXPECT_EQ(pravik::New<game::SocialShareComposerB>()->get_ServiceType(), 0);
    ASSERT_EQ(m_Sharing->defaultExcludedShareOptions->Length(), 3u);
    // The component's own default list ends with 5, whereas the social sheet's begins with it, so
    // the two lists are not interchangeable by position.
    EXPECT_EQ(m_Sharing->defaultExcludedShareOptions->Data()[2], 5);
}

TEST_F(SharingScene, AnAttachmentReadFromAFileArrivesAndAMissingOneLeavesTheMailAsItWas)
{
    TemporaryFolder folder;
    const std::string file = folder / "notes.txt";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the read begins.
    std::ofstream(file) << "dungeon notes";

    auto* mail = pravik::New<game::MailShareComposer>();
    // The read may end before the call returns: only its outcome is certain.
    mail->AddAttachmentAtPath(S(file.c_str()), S("text/plain"));
    // The poll ends a frame on each try so that a read finishing later can deliver its result. If
    // the composer never becomes ready, the assertion stops the test before the data is touched.
    ASSERT_TRUE(PollUntil(
        [&]
        {
            EndFrame();
            return mail->IsReadyToShowView();
        }));
    ASSERT_NE(mail->get_AttachmentData(), nullptr);
    // "dungeon notes" is 7 + 1 + 5 = 13 bytes, so the file arrives whole and with nothing added.
    EXPECT_EQ(mail->get_AttachmentData()->Length(), 13u);
    // The attachment is named after the last part of the path, without the folder.
    EXPECT_EQ(mail->get_AttachmentFileName()->ToUtf8(), "notes.txt");
    EXPECT_EQ(mail->get_MimeType()->ToUtf8(), "text/plain");

    g_Lines.clear();
    // The same composer is used again, so a failed read has an earlier attachment it could damage.
    mail->AddAttachmentAtPath(S((folder / "missing.txt").c_str()), S("text/plain"));
    // A failed read must also end in the ready state. Otherwise a ShowView on this composer would
    // go on waiting for its load.
    ASSERT_TRUE(PollUntil(
        [&]
        {
            EndFrame();
            return mail->IsReadyToShowView();
        }));
    EXPECT_EQ(mail->get_AttachmentFileName()->ToUtf8(), "notes.txt") << "kept";
    EXPECT_EQ(g_Lines.size(), 1u) << "one warning";
}

} // namespace
} // namespace SharingTests
