/*
 * Models a device contact and the flow of requests that reads contacts. ReadContacts obtains an
 * authorization status, through RequestAccess if it is still undetermined, and then either answers
 * at once or waits for a finished event. Callbacks are parked in two fields of AddressBook, and
 * the Finished methods invoke them, so a request must store its callback before its event arrives.
 * The virtual methods here are defaults that contact no device. Separately, AddressBookContact
 * fetches its picture on demand and remembers the outcome.
 */
#include "game/plugins/media/AddressBook.h"

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform/StringUtility.h"
#include "game/plugins/web/URL.h"
#include "managed/engine/core/Resources.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Exception.h"

namespace game
{

using System::String;
using TavroEngine::Texture2D;

namespace
{
// For the virtual methods that AddressBook itself introduces; the one-argument ReadContacts is not
// virtual and is registered as plain public.
constexpr uint32_t kContactsSlot = kVirtualMethod | pravik::kMethodNewSlot;

using ContactCtor = void (AddressBookContact::*)();
using ContactCopyCtor = void (AddressBookContact::*)(AddressBookContact*);
using ContactPayloadCtor = void (AddressBookContact::*)(PlatformJson::Dictionary*);
using ReadByStatus = void (AddressBook::*)(AddressBookAuthorizationStatus, ReadContactsCompletion*);
using ReadAll = void (AddressBook::*)(ReadContactsCompletion*);
using ReadFinishedText = void (AddressBook::*)(String*);
using ReadFinishedValues = void (AddressBook::*)(AddressBookAuthorizationStatus, AddressBook::Contacts*);

pravik::FieldInfo kContactFields[] = {
    PRAVIK_FIELD(AddressBookContact, FirstName, pravik::kFieldPrivate),
    PRAVIK_FIELD(AddressBookContact, LastName, pravik::kFieldPrivate),
    PRAVIK_FIELD(AddressBookContact, Image, pravik::kFieldPrivate),
    PRAVIK_FIELD(AddressBookContact, imageError, pravik::kFieldPrivate),
    PRAVIK_FIELD(AddressBookContact, PhoneNumbers, pravik::kFieldPrivate),
    PRAVIK_FIELD(AddressBookContact, EmailIDs, pravik::kFieldPrivate),
    PRAVIK_FIELD(AddressBookContact, imageDownload, pravik::kFieldPrivate),
    PRAVIK_FIELD(AddressBookContact, ImagePath, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(AddressBookContact, s_DefaultPicture, pravik::kFieldPrivate),
};
// The three constructors share one name, so each needs a cast to its member-pointer type to pick
// the overload.
pravik::MethodInfo kContactMethods[] = {
    PRAVIK_METHOD_AS(".ctor", static_cast<ContactCtor>(&AddressBookContact::Ctor), kPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<ContactCopyCtor>(&AddressBookContact::Ctor), kPublicMethod),
    PRAVIK_METHOD_AS(".ctor", static_cast<ContactPayloadCtor>(&AddressBookContact::Ctor), kPublicMethod),
    PRAVIK_METHOD(AddressBookContact, GetImageAsync, kPublicMethod),
    PRAVIK_METHOD(AddressBookContact, ToString, kVirtualMethod),
};
pravik::FieldInfo kAddressBookFields[] = {
    PRAVIK_FIELD(AddressBook, requestAccessCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(AddressBook, readContactsCallback, pravik::kFieldPrivate),
};
pravik::MethodInfo kAddressBookMethods[] = {
    PRAVIK_CTOR(AddressBook, kPublicMethod),
    PRAVIK_METHOD(AddressBook, ParseReadContactsFinishedData, kContactsSlot),
    PRAVIK_METHOD(AddressBook, GetAuthorizationStatus, kContactsSlot),
    PRAVIK_METHOD(AddressBook, RequestAccess, kContactsSlot),
    PRAVIK_METHOD_AS("ReadContacts", static_cast<ReadByStatus>(&AddressBook::ReadContacts), kContactsSlot),
    PRAVIK_METHOD_AS("ReadContacts", static_cast<ReadAll>(&AddressBook::ReadContacts), kPublicMethod),
    PRAVIK_METHOD_AS("ReadContactsFinished",
                     static_cast<ReadFinishedText>(&AddressBook::ReadContactsFinished), kPrivateMethod),
    PRAVIK_METHOD_AS("ReadContactsFinished",
                     static_cast<ReadFinishedValues>(&AddressBook::ReadContactsFinished), kPrivateMethod),
    PRAVIK_METHOD(AddressBook, RequestAccessFinished, kPrivateMethod),
};

// An absent key and a null value both give null; a value of another type fails in the cast.
String* ContactText(PlatformJson::Dictionary* payload, const char* key)
{
    pravik::Object* value = nullptr;
    if (!payload->TryGetValue(String::New(key), &value) || value == nullptr)
        return nullptr;
    return pravik::Cast<String>(value);
}

// Never returns null: an absent key or a null value gives an empty array, so readers can loop
// without a test. A null element inside the list is refused by NotNull.
AddressBookContact::Texts* ContactTexts(PlatformJson::Dictionary* payload, const char* key)
{
    pravik::Object* value = nullptr;
    if (!payload->TryGetValue(String::New(key), &value) || value == nullptr)
        return AddressBookContact::Texts::New(uint32_t(0));
    auto* list = pravik::Cast<PlatformJson::List>(value);
    auto* texts = AddressBookContact::Texts::New(uint32_t(list->get_Count()));
    for (int32_t i = 0; i < list->get_Count(); ++i)
        texts->Data()[i] = pravik::Cast<String>(pravik::NotNull(list->get_Item(i)));
    return texts;
}
} // namespace

PRAVIK_DEFINE_ENUM(AddressBookAuthorizationStatus,
                   {.image = kGameImage, .name = "AddressBookAuthorizationStatus"});
PRAVIK_DEFINE_CLASS(ContactImageCompletion, {.image = kGameImage,
                                             .name = "ContactImageCompletion",
                                             .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(RequestAccessCompletion, {.image = kGameImage,
                                              .name = "RequestAccessCompletion",
                                              .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(ReadContactsCompletion, {.image = kGameImage,
                                             .name = "ReadContactsCompletion",
                                             .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(AddressBookContact, {.image = kGameImage,
                                         .name = "AddressBookContact",
                                         .fields = kContactFields,
                                         .methods = kContactMethods});
PRAVIK_DEFINE_CLASS(AddressBook, {.image = kGameImage,
                                  .name = "AddressBook",
                                  .fields = kAddressBookFields,
                                  .methods = kAddressBookMethods});

// The lists start empty rather than null, as in the payload constructor; the names and the path
// stay null.
void AddressBookContact::Ctor()
{
    PhoneNumbers = Texts::New(uint32_t(0));
    EmailIDs = Texts::New(uint32_t(0));
}

// The copy is shallow: both contacts refer to the same two arrays, so changing an element through
// one shows in the other. If the original is still downloading, the copy has neither picture nor
// error and starts its own download when asked.
void AddressBookContact::Ctor(AddressBookContact* other)
{
    pravik::NotNull(other);
    FirstName = other->FirstName;
    LastName = other->LastName;
    Image = other->Image;
    imageError = other->imageError;
    PhoneNumbers = other->PhoneNumbers;
    EmailIDs = other->EmailIDs;
    ImagePath = other->ImagePath;
}

// Image and imageError stay null, so the picture is not fetched until GetImageAsync is called.
void AddressBookContact::Ctor(PlatformJson::Dictionary* payload)
{
    pravik::NotNull(payload);
    FirstName = ContactText(payload, kFirstNameKey);
    LastName = ContactText(payload, kLastNameKey);
    ImagePath = ContactText(payload, kImagePathKey);
    PhoneNumbers = ContactTexts(payload, kPhoneNumbersKey);
    EmailIDs = ContactTexts(payload, kEmailIDsKey);
}

Texture2D* AddressBookContact::DefaultPicture()
{
    // The flag is separate from the pointer so that a load that yields null is remembered too and
    // not repeated on every request.
    if (!s_DefaultPictureLoaded)
    {
        s_DefaultPictureLoaded = true;
        s_DefaultPicture =
            pravik::As<Texture2D>(TavroEngine::Resources::Load(String::New(kDefaultPicturePath)));
    }
    return s_DefaultPicture;
}

// The cases are tested in order: a remembered result, no path, a download under way, and last a
// new download. The first two call back before this method returns, so a caller must be ready for
// an immediate answer. A null callback is allowed and still starts a download, which fills Image
// in advance.
void AddressBookContact::GetImageAsync(ContactImageCompletion* callback)
{
    // A remembered error counts as a result: after a failed download later calls get the same
    // error, with no second attempt.
    if (Image != nullptr || imageError != nullptr)
    {
        if (callback != nullptr)
            callback->Invoke(Image, imageError);
        return;
    }
    if (String::IsNullOrEmpty(ImagePath))
    {
        // The default picture is not stored in Image, so a path set later still leads to a
        // download.
        if (callback != nullptr)
            callback->Invoke(DefaultPicture(), nullptr);
        return;
    }
    if (imageDownload != nullptr)
        return;
    imageDownload = pravik::New<TextureDownload>(URL::FileURLWithPath(ImagePath), true, true);
    // The completion is attached before StartRequest, so it is in place even if the request
    // finishes at once.
    imageDownload->set_OnCompletion(pravik::NewDelegate<TextureDownloadCompletion>(
        [this, callback](Texture2D* texture, String* error)
        {
            // The results are stored and imageDownload is cleared before the callback runs. A
            // callback that calls GetImageAsync again then finds the remembered result instead of
            // being dropped as a request during a download.
            Image = texture;
            imageError = error;
            imageDownload = nullptr;
            if (callback != nullptr)
                callback->Invoke(texture, error);
        }));
    imageDownload->StartRequest();
}

String* AddressBookContact::ToString()
{
    return String::Format(kTextForm, FirstName, LastName);
}

// This default ignores the payload and sets both outputs, so ReadContactsFinished reports Denied
// without contacts unless an override parses the data.
void AddressBook::ParseReadContactsFinishedData(PlatformJson::Dictionary*,
                                                AddressBookAuthorizationStatus& status, Contacts*& contacts)
{
    status = AddressBookAuthorizationStatus::Denied;
    contacts = nullptr;
}

// NotDetermined sends the one-argument ReadContacts through RequestAccess.
AddressBookAuthorizationStatus AddressBook::GetAuthorizationStatus()
{
    return AddressBookAuthorizationStatus::NotDetermined;
}

// Only parks the callback; it is answered when RequestAccessFinished is called. There is one slot,
// so a second request replaces a callback still waiting.
void AddressBook::RequestAccess(RequestAccessCompletion* callback)
{
    requestAccessCallback = callback;
}

// The callback is stored first because ReadContactsFinished takes it from the field. Any status
// but Authorized is answered at once with null contacts; for Authorized this default just waits
// for the finished event.
void AddressBook::ReadContacts(AddressBookAuthorizationStatus status, ReadContactsCompletion* callback)
{
    readContactsCallback = callback;
    if (status != AddressBookAuthorizationStatus::Authorized)
        ReadContactsFinished(status, nullptr);
}

// With a status of Denied the callback gets (Denied, null) before this method returns. With
// NotDetermined the lambda is parked by RequestAccess; a later RequestAccessFinished(Authorized,
// ...) runs it and so reaches ReadContacts(Authorized, callback). The error text of that answer is
// not passed on.
void AddressBook::ReadContacts(ReadContactsCompletion* callback)
{
    const AddressBookAuthorizationStatus status = GetAuthorizationStatus();
    if (status != AddressBookAuthorizationStatus::NotDetermined)
    {
        ReadContacts(status, callback);
        return;
    }
    RequestAccess(pravik::NewDelegate<RequestAccessCompletion>(
        [this, callback](AddressBookAuthorizationStatus answered, String*)
        { ReadContacts(answered, callback); }));
}

void AddressBook::ReadContactsFinished(String* message)
{
    // The message must deserialize to a dictionary; another kind of value fails in the cast, and
    // the waiting callback is then not invoked.
    auto* data = pravik::Cast<PlatformJson::Dictionary>(PlatformJson::Deserialize(message));
    AddressBookAuthorizationStatus status = AddressBookAuthorizationStatus::Denied;
    Contacts* contacts = nullptr;
    ParseReadContactsFinishedData(data, status, contacts);
    ReadContactsFinished(status, contacts);
}

// Both the immediate refusal and the parsed event end here. The callback stays in its field
// afterwards, so another finished event would invoke it again. The status is logged as its number:
// Authorized reads "Contacts read with status 3."
void AddressBook::ReadContactsFinished(AddressBookAuthorizationStatus status, Contacts* contacts)
{
    DebugConsole::Log(String::New(BridgeSingletonTexts::kLogTag),
                      String::Format(kReadFinishedFormat, pravik::Box(int32_t(status))), nullptr);
    if (readContactsCallback != nullptr)
        readContactsCallback->Invoke(status, contacts);
}

void AddressBook::RequestAccessFinished(AddressBookAuthorizationStatus status, String* error)
{
    DebugConsole::Log(String::New(BridgeSingletonTexts::kLogTag),
                      String::Format(kAccessFinishedFormat, pravik::Box(int32_t(status)),
                                     StringUtility::GetPrintableString(error)),
                      nullptr);
    // For a read that had to ask for access first, this runs the lambda made in ReadContacts,
    // which carries on with the answered status.
    if (requestAccessCallback != nullptr)
        requestAccessCallback->Invoke(status, error);
}

} // namespace game
