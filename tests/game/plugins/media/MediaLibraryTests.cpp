// The media feature where the platform has no media bridge: requests fail
// at once with the game running again; the finished events read as a
// platform's variant would hand them over; video addresses read for their
// identifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/media/MediaLibrary.h"
#include "game/plugins/platform/BridgePause.h"
#include "game/plugins/platform_formats/BridgeDictionaryReads.h"
#include "managed/engine/core/Time.h"
#include "platform/uikit/UIKitSystemLog.h"
#include "runtime/bindings/scripting/DebugPlatform.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/settings/TimeManager.h"
#include "tests/game/support/GameSceneTest.h"

namespace MediaLibraryTests
{

// A platform's reading of the pick payload: "path" and "result".
class ReadingMediaLibrary final : public game::MediaLibrary
{
    PRAVIK_OBJECT(ReadingMediaLibrary, game::MediaLibrary)
public:
    // Both outputs are set before the null check, so a payload that holds no dictionary reads as a
    // failed pick without a path. The base class then decides what to report from the two values.
    void ParsePickImageFinishedData(game::PlatformJson::Dictionary* data, System::String*& imagePath,
                                    game::PickImageResult& result) override
    {
        imagePath = nullptr;
        result = game::PickImageResult::Failed;
        if (data == nullptr)
            return;
        imagePath =
            game::BridgeDictionaryReads::ReadOrDefault<System::String*>(data, System::String::New("path"));
        result = game::PickImageResult(
            game::BridgeDictionaryReads::ReadOrDefault<int32_t>(data, System::String::New("result")));
    }
};
PRAVIK_DEFINE_CLASS(ReadingMediaLibrary, {.image = game::kGameImage,
                                          .nameSpace = "MediaLibraryTests",
                                          .name = "ReadingMediaLibrary"});

namespace
{

using game::BridgePause;
using game::MediaLibrary;
using System::String;

std::vector<std::string> g_MediaLines;
// Keeps the first line of a record. Without a newline, find returns npos and substr takes the
// whole text.
void CollectMediaLine(const std::string& record)
{
    g_MediaLines.push_back(record.substr(0, record.find('\n')));
}

class DebugBuild final : public IDebugPlatform
{
public:
    bool IsDebugBuild() override { return true; }
    // Promises not to return, so it has to end the process; an unhandled exception therefore stops
    // the whole test run.
    [[noreturn]] void EndOnUnhandledException() override { std::abort(); }
};

String* S(const char* text)
{
    return String::New(text);
}

class MediaScene : public GameSceneTest
{
protected:
    // The clock is published and reset before the media component exists, so reads and writes of
    // the time scale have a manager to go to. The console instance is static and is cleared here
    // and in TearDown, so none is carried from one test to another.
    void SetUp() override
    {
        GameSceneTest::SetUp();
        m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Clock);
        m_Clock->ResetTime(true);
        SetDebugPlatform(&m_Build);
        game::DebugConsole::instance = nullptr;
        // Returns the sink that was active before, which TearDown installs again.
        m_Sink = UIKitSetSystemLogSink(&CollectMediaLine);
        g_MediaLines.clear();
        m_Media = MakeGameObject("media")->AddComponent<ReadingMediaLibrary>();
    }
    void TearDown() override
    {
        UIKitSetSystemLogSink(m_Sink);
        game::DebugConsole::instance = nullptr;
        SetDebugPlatform(nullptr);
        // The pause state is static. Resetting the flag and the saved scale keeps a test that
        // stopped halfway from leaving the next one paused.
        BridgePause::IsPaused = false;
        BridgePause::SavedTimeScale = 1.0f;
        // Cleared before the clock is destroyed, so the table does not keep a dangling pointer.
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DestroyObjectUnchecked(m_Clock);
        GameSceneTest::TearDown();
    }
    // Evaluated while a callback runs, not after the request. A callback that came before the game
    // was resumed would add " paused" to its record and fail the comparison.
    std::string Paused() const { return BridgePause::IsPaused ? " paused" : ""; }
    game::PickImageCompletion* OnPick()
    {
        return pravik::NewDelegate<game::PickImageCompletion>(
            [this](game::PickImageResult result, TavroEngine::Texture2D* texture)
            {
                m_Results.push_back("pick " + std::to_string(int(result)) + (texture ? " texture" : " none") +
                                    Paused());
            });
    }
    game::PlayVideoCompletion* OnPlay()
    {
        return pravik::NewDelegate<game::PlayVideoCompletion>(
            [this](game::PlayVideoResult result)
            { m_Results.push_back("play " + std::to_string(int(result)) + Paused()); });
    }

    TimeManager* m_Clock = nullptr;
    DebugBuild m_Build;
    UIKitSystemLogSink m_Sink = nullptr;
    MediaLibrary* m_Media = nullptr;
    std::vector<std::string> m_Results;
};

TEST_F(MediaScene, EveryRequestFailsAtOnceWithTheGameRunningAgain)
{
    // A scale other than 1 tells restoring the saved value apart from simply setting the normal
    // speed; it is compared again after all the requests.
    TavroEngine::Time::set_timeScale(0.5f);
    m_Media->PickImage(0, OnPick(), 0.0f);
    m_Media->PickImage(1, OnPick(), 1.0f);
    m_Media->PlayYoutubeVideo(S(""), OnPlay());
    m_Media->PlayYoutubeVideo(S("dQw4w9WgXcQ"), OnPlay());
    m_Media->PlayVideoFromURL(S(""), OnPlay());
    m_Media->PlayVideoFromURL(game::URL::URLWithString(S("http://localhost/v.mp4")), OnPlay());
    // Takes two callbacks, but only the picking one is heard: the expected list has a single
    // "video 2" and no playing result after it, because nothing was picked to play.
    m_Media->PlayVideoFromGallery(
        pravik::NewDelegate<game::PickVideoCompletion>(
            [this](game::PickVideoResult result)
            { m_Results.push_back("video " + std::to_string(int(result)) + Paused()); }),
        OnPlay());
    auto* saved = pravik::NewDelegate<game::SaveImageCompletion>(
        [this](bool done) { m_Results.push_back(done ? "saved" : "not saved"); });
    // The cast chooses the overload; a bare nullptr would fit both the byte array and the texture.
    m_Media->SaveImageToGallery(static_cast<MediaLibrary::Bytes*>(nullptr), saved);
    m_Media->SaveImageToGallery(pravik::New<TavroEngine::Texture2D>(2, 2), saved);
    EXPECT_EQ(m_Results, (std::vector<std::string>{"pick 2 none", "pick 2 none", "play 1", "play 1", "play 1",
                                                   "play 1", "video 2", "not saved", "not saved"}));
    EXPECT_EQ(TavroEngine::Time::get_timeScale(), 0.5f);
    EXPECT_FALSE(m_Media->IsCameraSupported());
}

TEST_F(MediaScene, APickedImagePayloadReportsCancelledOrFailedWithoutAPath)
{
    struct Case
    {
        const char* payload;
        const char* result;
    };
    // A cancelled pick stays 1 without a path. Result 0 with an empty or absent path is turned
    // into 2, since there is no image to load. A list and a text that is not JSON give no
    // dictionary and end as 2 as well.
    for (const Case& c :
         {Case{R"({"result":1})", "pick 1 none"}, Case{R"({"result":0,"path":""})", "pick 2 none"},
          Case{R"({"result":0})", "pick 2 none"}, Case{"[1]", "pick 2 none"},
          Case{"not json", "pick 2 none"}})
    {
        SCOPED_TRACE(c.payload);
        m_Results.clear();
        m_Media->pickImageCallback = OnPick();
        m_Media->PickImageFinished(S(c.payload));
        EXPECT_EQ(m_Results, std::vector<std::string>{c.result});
    }
    // Set once for three answers, and all three are recorded, so finishing a save does not drop
    // this callback.
    m_Media->saveImageCallback = pravik::NewDelegate<game::SaveImageCompletion>(
        [this](bool done) { m_Results.push_back(done ? "saved" : "not saved"); });
    m_Results.clear();
    // The first answer shows that a leading space and a capital letter are accepted. A word that
    // is neither true nor false counts as not saved.
    for (const char* answer : {" True", "false", "maybe"})
        m_Media->SaveImageToGalleryFinished(S(answer));
    EXPECT_EQ(m_Results, (std::vector<std::string>{"saved", "not saved", "not saved"}));
}

TEST_F(MediaScene, AVideoAddressGivesItsIdentifierAndOtherTextsNone)
{
    struct Case
    {
        const char* url;
        const char* id;
    };
    // All the identifiers have eleven characters. The second case shows that the host is matched
    // in any letter case and that the query after the identifier is left out; the fourth has a
    // well-formed identifier but a foreign host, and gives none.
    for (const Case& c : {Case{"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
                          Case{"http://YOUTU.BE/abcdefghijk?t=3", "abcdefghijk"},
                          Case{"https://youtube.com/embed/A1b2C3d4E5_", "A1b2C3d4E5_"},
                          Case{"https://example.com/watch?v=dQw4w9WgXcQ", nullptr}, Case{"", nullptr}})
    {
        SCOPED_TRACE(c.url);
        // Cleared for each address, so the counts below belong to a single extraction.
        g_MediaLines.clear();
        String* id = MediaLibrary::ExtractYoutubeVideoId(S(c.url));
        if (c.id == nullptr)
        {
            EXPECT_EQ(id, nullptr);
            EXPECT_TRUE(g_MediaLines.empty()) << "no match logs nothing";
        }
        else
        {
            ASSERT_NE(id, nullptr);
            EXPECT_EQ(id->ToUtf8(), c.id);
            EXPECT_EQ(g_MediaLines.size(), 2u) << "one line per group";
        }
    }
    EXPECT_EQ(MediaLibrary::GetYoutubeEmbedHtml(S("dQw4w9WgXcQ")), nullptr)
        << "no embed page in the resources";
}

} // namespace
} // namespace MediaLibraryTests
