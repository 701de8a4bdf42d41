#pragma once
// AddressBook: asks for access to the device's contacts and reads them; a
// contact's picture loads on first request. This system has no platform
// address book: nothing adds the component, but contacts can still be read
// from a platform's payload.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "game/plugins/web/TextureDownload.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Delegate.h"

namespace game
{

enum class AddressBookAuthorizationStatus : int32_t
{
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};
PRAVIK_ENUM(AddressBookAuthorizationStatus);

class ContactImageCompletion final : public pravik::DelegateOf<void(TavroEngine::Texture2D*, System::String*)>
{
    PRAVIK_OBJECT(ContactImageCompletion, pravik::DelegateOf<void(TavroEngine::Texture2D*, System::String*)>)
};

class AddressBookContact : public pravik::Object
{
    PRAVIK_OBJECT(AddressBookContact, pravik::Object)
public:
    using Texts = pravik::Array<System::String*>;

    static constexpr const char* kDefaultPicturePath = "PlatformBridge/DefaultContactPicture";
    static constexpr const char* kTextForm = "[AddressBookContact: FirstName={0}, LastName={1}]";
    // The payload's keys.
    static constexpr const char* kFirstNameKey = "first-name";
    static constexpr const char* kLastNameKey = "last-name";
    static constexpr const char* kImagePathKey = "image-path";
    static constexpr const char* kPhoneNumbersKey = "phone-numbers";
    static constexpr const char* kEmailIDsKey = "email-ids";

    void Ctor();
    // Every field but a picture download under way.
    void Ctor(AddressBookContact* other);
    // From a payload: the names, the picture's path and the two lists, whose
    // elements must be texts (InvalidCastException otherwise).
    void Ctor(PlatformJson::Dictionary* payload);

    // (picture, error) now when known, the default picture without a path,
    // else after the download; a request while one downloads is not answered.
    void GetImageAsync(ContactImageCompletion* callback);
    System::String* ToString() override;

    System::String* get_FirstName() const { return FirstName; }
    void set_FirstName(System::String* value) { FirstName = value; }
    System::String* get_LastName() const { return LastName; }
    void set_LastName(System::String* value) { LastName = value; }
    System::String* get_ImagePath() const { return ImagePath; }
    void set_ImagePath(System::String* value) { ImagePath = value; }
    Texts* get_PhoneNumbers() const { return PhoneNumbers; }
    void set_PhoneNumbers(Texts* value) { PhoneNumbers = value; }
    Texts* get_EmailIDs() const { return EmailIDs; }
    void set_EmailIDs(Texts* value) { EmailIDs = value; }

    static TavroEngine::Texture2D* DefaultPicture();

    System::String* FirstName = nullptr;
    System::String* LastName = nullptr;
    TavroEngine::Texture2D* Image = nullptr;
    System::String* imageError = nullptr;
    Texts* PhoneNumbers = nullptr;
    Texts* EmailIDs = nullptr;
    TextureDownload* imageDownload = nullptr;
    System::String* ImagePath = nullptr;

    static inline TavroEngine::Texture2D* s_DefaultPicture = nullptr;
    static inline bool s_DefaultPictureLoaded = false;
};

class RequestAccessCompletion final
    : public pravik::DelegateOf<void(AddressBookAuthorizationStatus, System::String*)>
{
    PRAVIK_OBJECT(RequestAccessCompletion,
                  pravik::DelegateOf<void(AddressBookAuthorizationStatus, System::String*)>)
};

class ReadContactsCompletion final
    : public pravik::DelegateOf<void(AddressBookAuthorizationStatus, pravik::Array<AddressBookContact*>*)>
{
    PRAVIK_OBJECT(
        ReadContactsCompletion,
        pravik::DelegateOf<void(AddressBookAuthorizationStatus, pravik::Array<AddressBookContact*>*)>)
};

class AddressBook : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(AddressBook, TavroEngine::PravikBehaviour)
public:
    using Contacts = pravik::Array<AddressBookContact*>;

    static constexpr const char* kReadFinishedFormat = "Contacts read with status {0}.";
    static constexpr const char* kAccessFinishedFormat =
        "Contacts access answered with status {0}, error {1}.";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    virtual void ParseReadContactsFinishedData(PlatformJson::Dictionary* data,
                                               AddressBookAuthorizationStatus& status, Contacts*& contacts);
    virtual AddressBookAuthorizationStatus GetAuthorizationStatus();
    virtual void RequestAccess(RequestAccessCompletion* callback);
    virtual void ReadContacts(AddressBookAuthorizationStatus status, ReadContactsCompletion* callback);

    // Asks for access first while it is not determined.
    void ReadContacts(ReadContactsCompletion* callback);
    // The platform's finished event, by name.
    void ReadContactsFinished(System::String* message);
    void ReadContactsFinished(AddressBookAuthorizationStatus status, Contacts* contacts);
    void RequestAccessFinished(AddressBookAuthorizationStatus status, System::String* error);

    RequestAccessCompletion* requestAccessCallback = nullptr;
    ReadContactsCompletion* readContactsCallback = nullptr;
};

} // namespace game
