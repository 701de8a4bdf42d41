// The application, scene, operation and resource classes over the bridge's
// own natives, down to recording application hooks: what each member passes
// on, the listener list, scene handles, the operation handle's "GetRef" rule
// and the resource path rules.
#include <gtest/gtest.h>

#include "managed/engine/core/Application.h"
#include "managed/engine/core/AsyncOperation.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/SceneManager.h"
#include "platform/pravik/Interop.h"
#include "platform/pravik/Pravik.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/persistence/loading/AsyncOperation.h"
#include "tests/managed/engine/RecordingApplicationHooks.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace ApplicationTests
{
namespace
{
using namespace TavroEngine;
using namespace TavroEngine::SceneManagement;
using managed_tests::RaisedMessage;
using managed_tests::RecordingApplicationHooks;
using System::String;
using ManagedLogType = TavroEngine::LogType;

// Kept at namespace level because the bridge takes a plain function address, which can carry no
// captured state. Whatever runs RecordSceneRequest appends here, so a test has to clear it before
// its own calls.
std::vector<std::string> g_SceneRequests;
// Takes the booleans as int32_t, the form in which the bridge passes them, and writes each request
// as one line. A request for "Level1" at index -1, not additive, on the next frame becomes "Level1
// -1 0 1". A missing name is written as "null" so that it differs from an empty one. Returning
// nullptr means that no operation comes back to the caller.
pravik::Object* RecordSceneRequest(pravik::Object* name, int32_t index, int32_t additive, int32_t nextFrame)
{
    g_SceneRequests.push_back((name ? static_cast<String*>(name)->ToUtf8() : std::string("null")) + " " +
                              std::to_string(index) + " " + std::to_string(additive) + " " +
                              std::to_string(nextFrame));
    return nullptr;
}

TEST(Application, MembersPassTheirArgumentsToThePlayer)
{
    RecordingApplicationHooks hooks;
    Application::Quit();
    Application::CaptureScreenshot(String::New("shot.png"));
    Application::CaptureScreenshot(String::New("big.png"), 4);
    // The size is held to the range 0 to 16 before the player sees it: 17 arrives as 16 and -3 as
    // 0, while 4 passes unchanged. The overload without a size sends 0.
    Application::CaptureScreenshot(String::New("huge.png"), 17);
    Application::CaptureScreenshot(String::New("small.png"), -3);
    Application::CaptureScreenshot(nullptr, 2); // no name: nothing to write
    Application::OpenURL(String::New("https://example.invalid/page"));
    // Like the screenshot without a name, a null address leaves no entry, so the nine calls above
    // the comparison give only seven lines.
    Application::OpenURL(nullptr);
    Application::set_targetFrameRate(30);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{
                               "quit",
                               "screenshot shot.png 0",
                               "screenshot big.png 4",
                               "screenshot huge.png 16",
                               "screenshot small.png 0",
                               "open https://example.invalid/page",
                               "frame rate 30",
                           }));
    EXPECT_EQ(Application::get_platform(), RuntimePlatform::PhonePlayer);
    EXPECT_FALSE(Application::get_isEditor());
    EXPECT_FALSE(Application::get_isWebPlayer());
    // The language and the reachability are answers of the recording hooks. Without hooks the same
    // getters give Unknown and NotReachable, as the next test shows.
    EXPECT_EQ(Application::get_systemLanguage(), SystemLanguage::English);
    EXPECT_EQ(Application::get_internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(Application::get_tavroVersion()->ToUtf8().empty());
}

TEST(Application, WithoutHooksTheLanguageIsUnknownAndNothingIsReachable)
{
    // This test creates no RecordingApplicationHooks on purpose, so it depends on no other test
    // leaving hooks installed.
    EXPECT_EQ(Application::get_systemLanguage(), SystemLanguage::Unknown);
    EXPECT_EQ(Application::get_internetReachability(), NetworkReachability::NotReachable);
    Application::Quit(); // nothing to ask: nothing happens
}

TEST(Application, LoadSceneByNameAsksForTheNameAtIndexMinusOneReplacingTheScenes)
{
    // The address is registered without a type, so the compiler can't check the recorder against
    // the signature in the string. A changed parameter has to be changed in both places by hand.
    // The registration must come before the first load.
    pravik_add_internal_call("TavroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal("
                             "System.String,System.Int32,System.Boolean,System.Boolean)",
                             reinterpret_cast<const void*>(&RecordSceneRequest));
    g_SceneRequests.clear();
    Application::LoadSceneByName(String::New("Level1"));
    SceneManager::LoadScene(String::New("Extra"), LoadSceneMode::Additive);
    SceneManager::LoadScene(nullptr, LoadSceneMode::Single);
    // Only the additive flag differs between the modes: the index stays -1 and the load is put off
    // to the next frame in all three requests. A null name is passed on, not refused.
    EXPECT_EQ(g_SceneRequests, (std::vector<std::string>{"Level1 -1 0 1", "Extra -1 1 1", "null -1 0 1"}));
}

// NewDelegate takes the listeners as template arguments, so they are plain functions and leave
// their results in these two globals.
int g_Listened = 0;
std::string g_Heard;
// Writes condition, stack trace and the number of the log type, so the message "x" with the trace
// "trace" and LogType::Log reads "x|trace|3;". Both strings are dereferenced and must not be null.
void Listen(String* condition, String* stackTrace, TavroEngine::LogType type)
{
    ++g_Listened;
    g_Heard += condition->ToUtf8() + "|" + stackTrace->ToUtf8() + "|" + std::to_string(int(type)) + ";";
}
// Leaves a fixed mark, which makes the order of the two listeners visible in g_Heard.
void AlsoListen(String*, String*, TavroEngine::LogType)
{
    g_Heard += "second;";
}

// Counts all entries of the engine's log list, whoever registered them. The tests therefore
// compare with a count taken beforehand and not with fixed numbers.
int ForwarderCount()
{
    return GlobalCallbacks::Get().logMessage.Count();
}

TEST(Application, ListenersRegisterTheForwarderOnceAndHearMainThreadMessagesInOrder)
{
    int before = ForwarderCount();
    auto* first = pravik::NewDelegate<Application::LogMessageCallback, &Listen>();
    auto* second = pravik::NewDelegate<Application::LogMessageCallback, &AlsoListen>();
    Application::add_messageLogged(first);
    Application::add_messageLogged(second);
    // Two listeners add one entry: the second joins the delegate that the forwarder already
    // serves.
    EXPECT_EQ(ForwarderCount(), before + 1);

    g_Listened = 0;
    g_Heard.clear();
    Application::CallLogCallback(String::New("x"), String::New("trace"), TavroEngine::LogType::Log, true);
    // The last argument tells whether the message comes from the main thread. With false neither
    // listener is called, so "worker" is missing from g_Heard.
    Application::CallLogCallback(String::New("worker"), String::New(""), TavroEngine::LogType::Error, false);
    EXPECT_EQ(g_Heard, "x|trace|3;second;");

    // Removing every listener leaves the engine's registration alone; the
    // next message finds nobody and raises nothing.
    Application::remove_messageLogged(second);
    Application::remove_messageLogged(first);
    // The delegate is null again once its last listener is gone, and the next CallLogCallback has
    // to cope with that.
    EXPECT_EQ(Application::s_LogCallback, nullptr);
    EXPECT_EQ(ForwarderCount(), before + 1);
    Application::CallLogCallback(String::New("y"), String::New(""), TavroEngine::LogType::Log, true);
    // Still the single call for "x", since the counter was last reset before that message.
    EXPECT_EQ(g_Listened, 1);

    // Takes the forwarder out by hand, because removing the listeners did not, and brings the list
    // back to its first count.
    Application::SetLogCallbackDefined(false);
    EXPECT_EQ(ForwarderCount(), before);
    Application::SetLogCallbackDefined(false); // not there: nothing to remove
    EXPECT_EQ(ForwarderCount(), before);
}

void Ignore() {}

TEST(Application, AFullLogListenerListRefusesTheForwarderWithItsMessage)
{
    // Held by reference: the loops below fill and empty the engine's real list, not a copy.
    CallbackArray<LogObserverFunction>& list = GlobalCallbacks::Get().logMessage;
    int before = list.Count();
    // The unary plus turns the lambda into a plain function pointer, so that Register and
    // Unregister are given the same value.
    auto filler = +[](const char*, const char*, int, bool) {};
    // Starts at the present count, so entries that are already there stay and only the free places
    // are filled. It relies on the same pointer being accepted repeatedly, one entry each time.
    for (int i = list.Count(); i < CallbackArray<LogObserverFunction>::kMaxCallback; ++i)
        list.Register(filler);
    // Created after the filling, so that only the report of the refused forwarder is counted.
    ReportCapture log;
    Application::SetLogCallbackDefined(true);
    // An ASSERT, because the next lines read the first report and must not run on an empty list.
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.Reports()[0].message, "Callback registration failed. Increase kMaxCallback.");
    EXPECT_EQ(log.Reports()[0].mode, 17u);
    // Removes fillers until the earlier count is reached. Otherwise the list would stay full and
    // later tests could not register the forwarder.
    while (list.Count() > before)
        list.Unregister(filler);
    (void)&Ignore;
}

TEST(Application, AListenerOfAnotherDelegateTypeIsRefused)
{
    auto* listener = pravik::NewDelegate<Application::LogMessageCallback, &Listen>();
    // A first listener must be in place, because the types clash only when two delegates are
    // combined, as with Delegate.Combine in .NET.
    Application::add_messageLogged(listener);
    // The cast changes only the static type, to get past the compiler. The object is still a
    // System::Action, which is what the check at run time sees.
    auto* other =
        reinterpret_cast<Application::LogMessageCallback*>(pravik::NewDelegate<System::Action, &Ignore>());
    EXPECT_EQ(managed_tests::RaisedClass([&] { Application::add_messageLogged(other); }),
              "ArgumentException");
    Application::remove_messageLogged(listener);
    // The forwarder outlives the last listener, so it is removed separately.
    Application::SetLogCallbackDefined(false);
}

TEST(Scene, HandlesAreEqualOnlyAsBoxedScenesWithTheSameHandle)
{
    Scene scene{7};
    EXPECT_TRUE(scene.Equals(pravik::Box(Scene{7})));
    EXPECT_FALSE(scene.Equals(pravik::Box(Scene{8})));
    // The boxed integer holds the same four bytes as Scene{7} but has another class, so the class
    // is compared as well as the value.
    EXPECT_FALSE(scene.Equals(pravik::Box(int32_t{7})));
    EXPECT_FALSE(scene.Equals(nullptr));
    EXPECT_EQ(scene.GetHashCode(), 7);
    // No scene has the handle: no name, no build index.
    for (int32_t handle : {7, 0, -1, 2147483647, -2147483647 - 1})
    {
        // The handles cover zero, a negative number and both ends of the int32_t range. The lowest
        // is written as -2147483647 - 1 because the literal 2147483648 doesn't fit an int.
        EXPECT_EQ(Scene{handle}.get_name(), nullptr) << handle;
        EXPECT_EQ(Scene{handle}.get_buildIndex(), -1) << handle;
    }
    EXPECT_EQ(SceneManager::GetActiveScene().get_handle(), 0);
}

// An engine operation the test drives.
class TestOperation final : public ::AsyncOperation
{
public:
    bool IsDone() override { return true; }
    // A value unlike any default, so reading it back proves that the call arrived here. 0.75 is
    // exact in binary, which lets the test compare with EXPECT_EQ.
    float GetProgress() override { return 0.75f; }
    int32_t GetPriority() override { return priority; }
    // Stores the number as it comes. If a test finds a limited value here, the limit was applied
    // by the caller.
    void SetPriority(int32_t value) override { priority = value; }
    bool GetAllowSceneActivation() override { return allow; }
    void SetAllowSceneActivation(bool value) override { allow = value; }
    int32_t priority = 3;
    bool allow = true;
};

TEST(AsyncOperation, EveryMemberOfAnOperationWithoutEngineOperationRaisesGetRef)
{
    // m_Ptr is never set, so the object has no engine operation behind it.
    auto* operation = pravik::New<TavroEngine::AsyncOperation>();
    const std::function<void()> members[] = {
        [&] { operation->get_isDone(); },
        [&] { operation->get_progress(); },
        [&] { operation->get_priority(); },
        [&] { operation->set_priority(2); },
        [&] { operation->get_allowSceneActivation(); },
        [&] { operation->set_allowSceneActivation(false); },
        [&] { operation->InternalDestroy(); },
        [&] { pravik::New<AssetBundleCreateRequest>()->get_assetBundle(); },
        [&] { pravik::New<AssetBundleCreateRequest>()->DisableCompatibilityChecks(); },
    };
    for (const auto& member : members)
        EXPECT_EQ(RaisedMessage(member, "NullReferenceException"), "GetRef");
    // The negative priority is reported before the missing operation is found.
    ReportCapture log;
    EXPECT_EQ(RaisedMessage([&] { operation->set_priority(-5); }, "NullReferenceException"), "GetRef");
    EXPECT_TRUE(log.Contains("Priority can't be set to negative value"));
}

TEST(AsyncOperation, MembersReachTheEngineOperationWhichTheDestroyReleasesOnce)
{
    auto* native = CreateAsyncOperation<TestOperation>(kMemTempAlloc);
    // The count is now 2. Without this reference the release in Finalize would free the operation,
    // and the later reads through native would touch freed memory.
    native->Retain(); // the test's own reference
    auto* operation = pravik::New<TavroEngine::AsyncOperation>();
    // The pointer is converted to the base class before IntPtr drops its type, because it is read
    // back as a ::AsyncOperation.
    operation->m_Ptr = pravik::IntPtr{static_cast<::AsyncOperation*>(native)};
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 0.75f);
    EXPECT_EQ(operation->get_priority(), 3);
    operation->set_allowSceneActivation(false);
    EXPECT_FALSE(native->allow);
    {
        ReportCapture log;
        operation->set_priority(-5);
        // TestOperation sets no limit of its own, so the step from -5 to 0 happens before the
        // engine operation is reached. The call is reported but still carried out.
        EXPECT_EQ(native->priority, 0);
        EXPECT_TRUE(log.Contains("Priority can't be set to negative value"));
        EXPECT_EQ(log.Reports()[0].mode, 1u);
    }
    operation->Finalize(); // as the collector would
    EXPECT_EQ(native->GetRefCount(), 1);
    // The cleared pointer is what protects the count: a further destroy finds nothing and raises
    // "GetRef" instead of dropping the test's reference.
    EXPECT_EQ(operation->m_Ptr.m_value, nullptr);
    // A second release has no reference left to drop.
    EXPECT_EQ(RaisedMessage([&] { operation->InternalDestroy(); }, "NullReferenceException"), "GetRef");
    EXPECT_EQ(native->GetRefCount(), 1);
    native->Release();
}

TEST(Resources, PathsUseSlashesAndEveryReadOfARequestLoadsAgain)
{
    RecordingApplicationHooks hooks;
    EXPECT_EQ(Resources::Load(String::New("Data\\Levels\\one")), nullptr);
    // A null path is searched as an empty one and recorded as "find " with nothing after it.
    EXPECT_EQ(Resources::Load(nullptr), nullptr);
    auto* request = pravik::New<ResourceRequest>();
    request->m_Path = String::New("cards");
    request->m_Type = System::Type::Of<TavroEngine::Object>();
    EXPECT_EQ(request->get_asset(), nullptr);
    // The request keeps no result: the second read searches again, which gives the second "find
    // cards".
    EXPECT_EQ(request->get_asset(), nullptr);
    EXPECT_EQ(hooks.calls,
              (std::vector<std::string>{"find Data/Levels/one", "find ", "find cards", "find cards"}));
    EXPECT_EQ(hooks.proceduralFinishes, 4) << "every load, found or not, finishes the procedural materials";
    // Entries whose object is gone are skipped.
    hooks.resources = {987654};
    EXPECT_EQ(Resources::Load(String::New("gone")), nullptr);
    // The search did run, so the null came from dropping the dead entry and not from skipping the
    // lookup.
    EXPECT_EQ(hooks.calls.back(), "find gone");
}

TEST(Resources, ANullTypeRaisesNullAndUnloadingNothingDoesNothing)
{
    RecordingApplicationHooks hooks;
    EXPECT_EQ(RaisedMessage([] { Resources::Load(String::New("a"), nullptr); }, "NullReferenceException"),
              "(null)");
    // The type is checked before the search, so the path "a" never reaches the hooks.
    EXPECT_TRUE(hooks.calls.empty());
    EXPECT_EQ(hooks.proceduralFinishes, 0) << "a refused load finds nothing to finish";
    ReportCapture log;
    Resources::UnloadAsset(nullptr);
    Resources::UnloadAsset(pravik::New<TavroEngine::Object>()); // no engine object behind it
    EXPECT_EQ(log.Count(), 0u);
}

TEST(AsyncOperation, NativeRecordsAreOnePointerAndARequestWithATypeHasNone)
{
    // One 64-bit pointer. AssetBundleRequest adds nothing to it, and a Scene is only its int32_t
    // handle, hence 4 bytes.
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<TavroEngine::AsyncOperation>()), 8u);
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<AssetBundleRequest>()), 8u);
    EXPECT_EQ(pravik::NativeSizeOf(pravik::ClassOf<Scene>()), 4u);
    auto* request = pravik::New<ResourceRequest>();
    alignas(8) unsigned char record[64] = {};
    // The conversion stops at m_Type, a reference to a managed type object. The message doesn't
    // name the string m_Path.
    EXPECT_EQ(
        RaisedMessage([&] { pravik::StructureToNative(pravik::ClassOf<ResourceRequest>(), request, record); },
                      "MarshalDirectiveException"),
        "Cannot marshal field 'm_Type' of type 'ResourceRequest': Reference type field marshaling is not "
        "supported.");
}

} // namespace
} // namespace ApplicationTests
