// The contacts feature without a platform address book: statuses answered
// at once, contacts read from a payload, a contact's picture loaded once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/media/AddressBook.h"
#include "game/plugins/web/URL.h"
#include "game/plugins/web/WebRequest.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/game/support/PhotoFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/RaisedFailure.h"
#include "tests/support/TemporaryFolder.h"

namespace AddressBookTests
{

// A device that already answered the access question.
class AnsweredAddressBook final : public game::AddressBook
{
    PRAVIK_OBJECT(AnsweredAddressBook, game::AddressBook)
public:
    game::AddressBookAuthorizationStatus GetAuthorizationStatus() override { return status; }
    // Denied unless a test changes it. The recorded calls print the number of the status, so this
    // one appears as 2 and Restricted as 1.
    game::AddressBookAuthorizationStatus status = game::AddressBookAuthorizationStatus::Denied;
};
PRAVIK_DEFINE_CLASS(AnsweredAddressBook, {.image = game::kGameImage,
                                          .nameSpace = "AddressBookTests",
                                          .name = "AnsweredAddressBook"});

namespace
{

using game::AddressBookAuthorizationStatus;
using game::AddressBookContact;
using game::PlatformJson;
using System::String;

class Contacts : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The runner is static and outlives the scene of a single test. Clearing it keeps a
        // download started here from relying on a runner that belonged to an earlier scene.
        game::WebRequest::s_Runner = nullptr;
    }
    // Writes down the status number and whether a contacts array came with it, for example "2
    // none". The delegate captures the fixture, so it must not be called after the test has ended.
    game::ReadContactsCompletion* OnRead()
    {
        return pravik::NewDelegate<game::ReadContactsCompletion>(
            [this](AddressBookAuthorizationStatus status, game::AddressBook::Contacts* contacts)
            { m_Calls.push_back(std::to_string(int(status)) + (contacts ? " contacts" : " none")); });
    }
    // The label is kept as a bare pointer, so it has to outlive the delegate; the string literals
    // passed by the tests do.
    game::ContactImageCompletion* OnImage(const char* who)
    {
        return pravik::NewDelegate<game::ContactImageCompletion>(
            [this, who](TavroEngine::Texture2D* t, String* e)
            { m_Calls.push_back(std::string(who) + (t ? " picture" : " none") + (e ? " error" : "")); });
    }
    // Hides the base fixture's member of the same name, so in these tests m_Calls means this
    // record and not the delayed calls.
    std::vector<std::string> m_Calls;
};

TEST_F(Contacts, AStatusOtherThanAuthorisedAnswersAtOnceAndAnUndeterminedOneAsksFirst)
{
    auto* book = MakeGameObject("book")->AddComponent<AnsweredAddressBook>();
    book->ReadContacts(OnRead());
    EXPECT_EQ(m_Calls, std::vector<std::string>{"2 none"});

    auto* asking = MakeGameObject("asking")->AddComponent<game::AddressBook>();
    m_Calls.clear();
    asking->ReadContacts(OnRead());
    EXPECT_TRUE(m_Calls.empty()) << "waits for the access answer";
    ASSERT_NE(asking->requestAccessCallback, nullptr);
    // Plays the platform's part by hand. The reading parked by ReadContacts now goes on with the
    // answer: Restricted is a refusal, so the callback gets status 1 and no contacts.
    asking->RequestAccessFinished(AddressBookAuthorizationStatus::Restricted, String::New("no"));
    EXPECT_EQ(m_Calls, std::vector<std::string>{"1 none"});
}

TEST_F(Contacts, APayloadGivesTheNamesPathAndListsAndNonTextEntriesAreRefused)
{
    auto* payload = pravik::As<PlatformJson::Dictionary>(PlatformJson::Deserialize(String::New(
        R"({"first-name":"Ada","last-name":"Byron","image-path":"/tmp/ada.jpg","phone-numbers":["1","2"]})")));
    auto* contact = pravik::New<AddressBookContact>(payload);
    EXPECT_EQ(contact->get_FirstName()->ToUtf8(), "Ada");
    EXPECT_EQ(contact->get_ImagePath()->ToUtf8(), "/tmp/ada.jpg");
    EXPECT_EQ(contact->get_PhoneNumbers()->Length(), 2u);
    // The payload has no e-mail key, and the list is then empty instead of null, so a caller can
    // take its length without a check.
    EXPECT_EQ(contact->get_EmailIDs()->Length(), 0u);
    EXPECT_EQ(contact->ToString()->ToUtf8(), "[AddressBookContact: FirstName=Ada, LastName=Byron]");
    auto* copy = pravik::New<AddressBookContact>(contact);
    // Compares pointers: the copy shares the array of the original, so a change to an element
    // through one contact shows in the other.
    EXPECT_EQ(copy->get_PhoneNumbers(), contact->get_PhoneNumbers());

    auto* fresh = pravik::New<AddressBookContact>();
    EXPECT_EQ(fresh->get_FirstName(), nullptr);
    EXPECT_EQ(fresh->get_EmailIDs()->Length(), 0u);

    auto* bad =
        pravik::As<PlatformJson::Dictionary>(PlatformJson::Deserialize(String::New(R"({"email-ids":[1]})")));
    // The entry is a number where text is required. The constructor raises instead of skipping it,
    // so one bad entry refuses the whole contact.
    EXPECT_EQ(RaisedFailure([bad] { pravik::New<AddressBookContact>(bad); }), "InvalidCastException");
}

TEST_F(Contacts, APictureLoadsOnceAndARequestDuringTheLoadIsNotAnswered)
{
    auto* withoutPath = pravik::New<AddressBookContact>();
    withoutPath->GetImageAsync(OnImage("default"));
    // The answer comes inside the call. It carries neither a texture nor an error, since an error
    // would have added its own word to the record.
    EXPECT_EQ(m_Calls, std::vector<std::string>{"default none"})
        << "the default picture: none in these resources";

    TemporaryFolder folder;
    const std::string file = folder / "face.jpg";
    photo_fixtures::JpegOptions options;
    options.width = 8;
    options.height = 4;
    photo_fixtures::WriteFile(file, photo_fixtures::EncodeJpeg(options));
    auto* contact = pravik::New<AddressBookContact>();
    contact->set_ImagePath(String::New(file.c_str()));
    m_Calls.clear();
    contact->GetImageAsync(OnImage("first"));
    // The load may take several frames, so each try ends one frame and then looks for the answer.
    ASSERT_TRUE(PollUntil(
        [&]
        {
            EndFrame();
            return !m_Calls.empty();
        }));
    EXPECT_EQ(m_Calls, std::vector<std::string>{"first picture"});
    contact->GetImageAsync(OnImage("again"));
    // No frame ends between the request and this check, so the picture must have been handed over
    // inside the call.
    EXPECT_EQ(m_Calls.back(), "again picture") << "known now: answered at once";

    // A request while the picture is on its way is never answered; only the
    // first caller hears of it.
    auto* waiting = pravik::New<AddressBookContact>();
    waiting->set_ImagePath(String::New(file.c_str()));
    // Puts the contact in the state of a load under way. GetImageAsync finds a download already
    // set, so the second callback stays silent over three frames and no picture is stored.
    waiting->imageDownload =
        pravik::New<game::TextureDownload>(game::URL::FileURLWithPath(waiting->get_ImagePath()), true, true);
    m_Calls.clear();
    waiting->GetImageAsync(OnImage("second"));
    for (int frame = 0; frame < 3; ++frame)
        EndFrame();
    EXPECT_TRUE(m_Calls.empty());
    EXPECT_EQ(waiting->Image, nullptr);
}

} // namespace
} // namespace AddressBookTests
