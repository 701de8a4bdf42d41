/*
 * Splits sharing into virtual methods that a platform subclass replaces and ordinary methods that
 * prepare the content for them. The ordinary ones capture, encode or load data, then call a
 * virtual method such as SendMail or Share. The outcome comes back as a message through one of the
 * finished events, which has it parsed by the matching virtual parser and then calls the stored
 * callback. That callback sits in a single field, so requests are meant to run one after another.
 */
#pragma once
// Sharing: hands content to the platform's sharing services (mail, text
// messages, two social services, one outside application, the share
// sheet), from a composer record shown with ShowView or straight from the
// send and share operations. Every request pauses the game and ends with
// one callback, whose finishing step resumes it. This system has no
// platform sharing: nothing is available, so each request finishes at once
// through its failure path.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/sharing/ShareComposers.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Routine.h"

namespace game
{

// The base parsers report Closed for whatever they are given, so Closed does not prove that the
// user saw or dismissed anything. Sent and Failed come from parsers that a subclass overrides.
enum class SharingResult : int32_t
{
    Closed = 0,
    Sent = 1,
    Failed = 2,
};
PRAVIK_ENUM(SharingResult);

// Receives one result when a request ends. With the base class's direct requests it runs before
// the request method returns, so a caller should finish its own setup before making the request.
class SharingCompletion final : public pravik::DelegateOf<void(SharingResult)>
{
    PRAVIK_OBJECT(SharingCompletion, pravik::DelegateOf<void(SharingResult)>)
};

// A subclass that adds a real service overrides its availability method, its send or show method,
// its parser and its failure text together. It must also see that the matching finished event is
// called for each request it accepts, because that is where the game is resumed.
class Sharing : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(Sharing, TavroEngine::PravikBehaviour)
public:
    using Bytes = pravik::Array<uint8_t>;
    using Texts = pravik::Array<System::String*>;
    using Options = pravik::Array<int32_t>;

    static constexpr const char* kAvailabilityText = "Is the service available? ";
    static constexpr const char* kNoAppTextText = "There is no text to share on the application.";
    static constexpr const char* kNoAppImageText = "There is no image to share on the application.";
    static constexpr const char* kNoTextureText = "There is no texture to share.";
    static constexpr const char* kEmptyAddressText = "The address to share is empty.";
    static constexpr const char* kAttachmentFailedText = "The file to share could not be read: ";
    static constexpr const char* kScreenshotFileName = "screenshot.png";

    void Ctor();

    // The platform's side; the base has none of the services.
    virtual void ParseSharingFinishedData(System::String* message, SharingResult& result);
    // Supplies the message for a request that never reached the platform, so that failures pass
    // through the same parser as real answers.
    virtual System::String* SharingFailedResponse();
    virtual void ParseMailShareFinishedData(System::String* message, SharingResult& result);
    virtual System::String* MailShareFailedResponse();
    virtual bool IsMailServiceAvailable();
    virtual void ShowMailShareComposer(MailShareComposer* composer);
    // attachmentData is null when there is nothing to attach, and the type and name may then be
    // null, empty or partly filled. An override that does not call this base version must pause
    // the game and store the callback itself, since Finish counts on both.
    virtual void SendMail(System::String* subject, System::String* body, bool isHtmlBody,
                          Bytes* attachmentData, System::String* attachmentMimeType,
                          System::String* attachmentFileName, Texts* toRecipients,
                          SharingCompletion* callback);
    virtual void ParseMessageShareFinishedData(System::String* message, SharingResult& result);
    virtual System::String* MessageShareFailedResponse();
    virtual bool IsMessagingServiceAvailable();
    // The Show methods receive no callback: ShowViewRoutine has stored it and paused the game
    // before calling them, so an override must not pause a second time.
    virtual void ShowMessageShareComposer(MessageShareComposer* composer);
    virtual void SendTextMessage(System::String* body, Texts* toRecipients, SharingCompletion* callback);
    virtual void ParseSocialShareFinishedDataA(System::String* message, SharingResult& result);
    virtual void ParseSocialShareFinishedDataB(System::String* message, SharingResult& result);
    virtual System::String* SocialShareFailedResponseA();
    virtual System::String* SocialShareFailedResponseB();
    virtual bool IsSocialServiceAAvailable();
    virtual bool IsSocialServiceBAvailable();
    virtual void ShowSocialShareComposerA(SocialShareComposer* composer);
    virtual void ShowSocialShareComposerB(SocialShareComposer* composer);
    virtual void ParseAppShareFinishedData(System::String* message, SharingResult& result);
    virtual System::String* AppShareFailedResponse();
    virtual bool IsAppShareServiceAvailable();
    virtual void ShowAppShareComposer(AppShareComposer* composer);
    virtual void ShareTextOnApp(System::String* text, SharingCompletion* callback);
    // The texture overload below ends here too, with PNG bytes or with null, so overriding this
    // form covers both. A subclass that declares only this overload hides the texture one by C++
    // name lookup unless it adds a using declaration.
    virtual void ShareImageOnApp(Bytes* imageData, SharingCompletion* callback);
    virtual void ShowShareSheet(ShareSheet* sheet);
    // url, imageData and excludedShareOptionsJson may each be null. ShareTextMessage, for
    // instance, passes null for both the address and the image.
    virtual void Share(System::String* message, System::String* url, Bytes* imageData,
                       System::String* excludedShareOptionsJson, SharingCompletion* callback);

    // The finished events, by name; the failure paths call them directly.
    void SharingFinished(System::String* message);
    // Call one of these exactly once for each request left open: each call resumes the game and
    // invokes the stored callback again.
    void MailShareFinished(System::String* message);
    void MessageShareFinished(System::String* message);
    void SocialShareFinishedA(System::String* message);
    void SocialShareFinishedB(System::String* message);
    void AppShareFinished(System::String* message);

    // Waits, frame by frame, until the composer is ready, then shows it.
    void ShowView(IShareView* composer, SharingCompletion* callback);
    void SendPlainTextMail(System::String* subject, System::String* body, Texts* toRecipients,
                           SharingCompletion* callback);
    void SendHTMLTextMail(System::String* subject, System::String* body, Texts* toRecipients,
                          SharingCompletion* callback);
    void SendMailWithScreenshot(System::String* subject, System::String* body, bool isHtmlBody,
                                Texts* toRecipients, SharingCompletion* callback);
    void SendMailWithTexture(System::String* subject, System::String* body, bool isHtmlBody,
                             TavroEngine::Texture2D* texture, Texts* toRecipients,
                             SharingCompletion* callback);
    void SendMailWithAttachment(System::String* subject, System::String* body, bool isHtmlBody,
                                System::String* attachmentPath, System::String* mimeType, Texts* toRecipients,
                                SharingCompletion* callback);
    void ShareScreenshotOnApp(SharingCompletion* callback);
    void ShareImageAtPathOnApp(System::String* path, SharingCompletion* callback);
    // Not virtual, unlike the byte form of the same name. Passing a plain nullptr does not
    // compile, as it matches both overloads.
    void ShareImageOnApp(TavroEngine::Texture2D* texture, SharingCompletion* callback);
    void ShareTextMessage(System::String* message, SharingCompletion* callback);
    void ShareTextMessage(System::String* message, Options* excludedShareOptions,
                          SharingCompletion* callback);
    void ShareURL(System::String* message, System::String* url, SharingCompletion* callback);
    void ShareURL(System::String* message, System::String* url, Options* excludedShareOptions,
                  SharingCompletion* callback);
    void ShareScreenshot(System::String* message, SharingCompletion* callback);
    void ShareScreenshot(System::String* message, Options* excludedShareOptions, SharingCompletion* callback);
    void ShareImage(System::String* message, TavroEngine::Texture2D* texture, SharingCompletion* callback);
    void ShareImage(System::String* message, TavroEngine::Texture2D* texture, Options* excludedShareOptions,
                    SharingCompletion* callback);
    void ShareImageAtPath(System::String* message, System::String* path, SharingCompletion* callback);
    void ShareImageAtPath(System::String* message, System::String* path, Options* excludedShareOptions,
                          SharingCompletion* callback);
    // A literal nullptr image is ambiguous with the texture overload above, so it needs a cast to
    // Bytes*.
    void ShareImage(System::String* message, Bytes* imageData, SharingCompletion* callback);

    // Holds the callback of the latest request. A second request made before the first has
    // finished replaces it, and the first caller is then not told.
    SharingCompletion* completionCallback = nullptr;
    // Passed by pointer and read by ShareCore when the request is made, so editing the array's
    // elements changes what later default requests exclude.
    Options* defaultExcludedShareOptions = nullptr;

private:
    // The pointers are copied into the routine's frame, so they stay usable after ShowView
    // returns, but the routine works on the same composer object and not on a copy.
    pravik::Routine ShowViewRoutine(IShareView* composer, SharingCompletion* callback);
    void ShareCore(System::String* message, System::String* url, Bytes* imageData,
                   Options* excludedShareOptions, SharingCompletion* callback);
    // The one place here that resumes the game. kind is the log prefix and is expected to end with
    // its own separator, as the result's name is appended directly.
    void Finish(const char* kind, SharingResult result);
};

} // namespace game
