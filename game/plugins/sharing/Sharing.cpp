/*
 * Funnels the convenience calls into a few virtual methods and ends requests through one finishing
 * step. Mail helpers lead to SendMail, application image helpers to the byte form of
 * ShareImageOnApp, and the general ones through ShareCore to Share. Those methods pause the game,
 * store the callback in completionCallback and, in these base versions, call a finished method
 * before they return. That method parses the message and hands the result to Finish, which resumes
 * the game, logs and invokes the stored callback. Screenshots and file loads come earlier, so the
 * pause starts once their data has arrived.
 */
#include "game/plugins/sharing/Sharing.h"

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/media/TextureUtility.h"
#include "game/plugins/platform/BridgePause.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "game/plugins/web/AssetDownload.h"
#include "game/plugins/web/URL.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/io/File.h"

namespace game
{

using System::String;
using TavroEngine::Texture2D;

namespace
{
// Marks the entries that are virtual in the class and open their own slot in the method table. It
// has to stay in step with the virtual declarations in Sharing.h: the finished events and the
// convenience methods are not virtual and carry plain access flags.
constexpr uint32_t kSharingSlot = kVirtualMethod | pravik::kMethodNewSlot;

using ShareImageByTexture = void (Sharing::*)(String*, Texture2D*, SharingCompletion*);
using ShareImageByTextureWithOptions = void (Sharing::*)(String*, Texture2D*, Sharing::Options*,
                                                         SharingCompletion*);
using ShareImageByBytes = void (Sharing::*)(String*, Sharing::Bytes*, SharingCompletion*);
using ShareOnAppByBytes = void (Sharing::*)(Sharing::Bytes*, SharingCompletion*);
using ShareOnAppByTexture = void (Sharing::*)(Texture2D*, SharingCompletion*);
using ShareText = void (Sharing::*)(String*, SharingCompletion*);
using ShareTextWithOptions = void (Sharing::*)(String*, Sharing::Options*, SharingCompletion*);
using ShareAddress = void (Sharing::*)(String*, String*, SharingCompletion*);
using ShareAddressWithOptions = void (Sharing::*)(String*, String*, Sharing::Options*, SharingCompletion*);

// Both fields are recorded as private although the C++ class declares them public: the flag
// describes the managed view of the type, not C++ access.
pravik::FieldInfo kSharingFields[] = {
    PRAVIK_FIELD(Sharing, completionCallback, pravik::kFieldPrivate),
    PRAVIK_FIELD(Sharing, defaultExcludedShareOptions, pravik::kFieldPrivate),
};
// An overloaded name cannot be passed as a bare member pointer, so such entries use
// PRAVIK_METHOD_AS with a cast to one signature: ShareImage has three entries, ShareImageOnApp
// two. ShareURL and ShareImageAtPath take the same parameter types and so share the ShareAddress
// aliases. Of the two ShareImageOnApp forms the one taking bytes is virtual, which is why their
// flags differ. ShareCore, Finish and ShowViewRoutine are not listed and stay plain C++ helpers.
pravik::MethodInfo kSharingMethods[] = {
    PRAVIK_CTOR(Sharing, kPublicMethod),
    PRAVIK_METHOD(Sharing, ParseSharingFinishedData, kSharingSlot),
    PRAVIK_METHOD(Sharing, SharingFailedResponse, kSharingSlot),
    PRAVIK_METHOD(Sharing, ParseMailShareFinishedData, kSharingSlot),
    PRAVIK_METHOD(Sharing, MailShareFailedResponse, kSharingSlot),
    PRAVIK_METHOD(Sharing, IsMailServiceAvailable, kSharingSlot),
    PRAVIK_METHOD(Sharing, ShowMailShareComposer, kSharingSlot),
    PRAVIK_METHOD(Sharing, SendMail, kSharingSlot),
    PRAVIK_METHOD(Sharing, ParseMessageShareFinishedData, kSharingSlot),
    PRAVIK_METHOD(Sharing, MessageShareFailedResponse, kSharingSlot),
    PRAVIK_METHOD(Sharing, IsMessagingServiceAvailable, kSharingSlot),
    PRAVIK_METHOD(Sharing, ShowMessageShareComposer, kSharingSlot),
    PRAVIK_METHOD(Sharing, SendTextMessage, kSharingSlot),
    PRAVIK_METHOD(Sharing, ParseSocialShareFinishedDataA, kSharingSlot),
    PRAVIK_METHOD(Sharing, ParseSocialShareFinishedDataB, kSharingSlot),
    PRAVIK_METHOD(Sharing, SocialShareFailedResponseA, kSharingSlot),
    PRAVIK_METHOD(Sharing, SocialShareFailedResponseB, kSharingSlot),
    PRAVIK_METHOD(Sharing, IsSocialServiceAAvailable, kSharingSlot),
    PRAVIK_METHOD(Sharing, IsSocialServiceBAvailable, kSharingSlot),
    PRAVIK_METHOD(Sharing, ShowSocialShareComposerA, kSharingSlot),
    PRAVIK_METHOD(Sharing, ShowSocialShareComposerB, kSharingSlot),
    PRAVIK_METHOD(Sharing, ParseAppShareFinishedData, kSharingSlot),
    PRAVIK_METHOD(Sharing, AppShareFailedResponse, kSharingSlot),
    PRAVIK_METHOD(Sharing, IsAppShareServiceAvailable, kSharingSlot),
    PRAVIK_METHOD(Sharing, ShowAppShareComposer, kSharingSlot),
    PRAVIK_METHOD(Sharing, ShareTextOnApp, kSharingSlot),
    PRAVIK_METHOD_AS("ShareImageOnApp", static_cast<ShareOnAppByBytes>(&Sharing::ShareImageOnApp),
                     kSharingSlot),
    PRAVIK_METHOD(Sharing, ShowShareSheet, kSharingSlot),
    PRAVIK_METHOD(Sharing, Share, kSharingSlot),
    PRAVIK_METHOD(Sharing, SharingFinished, kPrivateMethod),
    PRAVIK_METHOD(Sharing, MailShareFinished, kPrivateMethod),
    PRAVIK_METHOD(Sharing, MessageShareFinished, kPrivateMethod),
    PRAVIK_METHOD(Sharing, SocialShareFinishedA, kPrivateMethod),
    PRAVIK_METHOD(Sharing, SocialShareFinishedB, kPrivateMethod),
    PRAVIK_METHOD(Sharing, AppShareFinished, kPrivateMethod),
    PRAVIK_METHOD(Sharing, ShowView, kPublicMethod),
    PRAVIK_METHOD(Sharing, SendPlainTextMail, kPublicMethod),
    PRAVIK_METHOD(Sharing, SendHTMLTextMail, kPublicMethod),
    PRAVIK_METHOD(Sharing, SendMailWithScreenshot, kPublicMethod),
    PRAVIK_METHOD(Sharing, SendMailWithTexture, kPublicMethod),
    PRAVIK_METHOD(Sharing, SendMailWithAttachment, kPublicMethod),
    PRAVIK_METHOD(Sharing, ShareScreenshotOnApp, kPublicMethod),
    PRAVIK_METHOD(Sharing, ShareImageAtPathOnApp, kPublicMethod),
    PRAVIK_METHOD_AS("ShareImageOnApp", static_cast<ShareOnAppByTexture>(&Sharing::ShareImageOnApp),
                     kPublicMethod),
    PRAVIK_METHOD_AS("ShareTextMessage", static_cast<ShareText>(&Sharing::ShareTextMessage), kPublicMethod),
    PRAVIK_METHOD_AS("ShareTextMessage", static_cast<ShareTextWithOptions>(&Sharing::ShareTextMessage),
                     kPublicMethod),
    PRAVIK_METHOD_AS("ShareURL", static_cast<ShareAddress>(&Sharing::ShareURL), kPublicMethod),
    PRAVIK_METHOD_AS("ShareURL", static_cast<ShareAddressWithOptions>(&Sharing::ShareURL), kPublicMethod),
    PRAVIK_METHOD_AS("ShareScreenshot", static_cast<ShareText>(&Sharing::ShareScreenshot), kPublicMethod),
    PRAVIK_METHOD_AS("ShareScreenshot", static_cast<ShareTextWithOptions>(&Sharing::ShareScreenshot),
                     kPublicMethod),
    PRAVIK_METHOD_AS("ShareImage", static_cast<ShareImageByTexture>(&Sharing::ShareImage), kPublicMethod),
    PRAVIK_METHOD_AS("ShareImage", static_cast<ShareImageByTextureWithOptions>(&Sharing::ShareImage),
                     kPublicMethod),
    PRAVIK_METHOD_AS("ShareImageAtPath", static_cast<ShareAddress>(&Sharing::ShareImageAtPath),
                     kPublicMethod),
    PRAVIK_METHOD_AS("ShareImageAtPath", static_cast<ShareAddressWithOptions>(&Sharing::ShareImageAtPath),
                     kPublicMethod),
    PRAVIK_METHOD_AS("ShareImage", static_cast<ShareImageByBytes>(&Sharing::ShareImage), kPublicMethod),
};

String* SharingTag()
{
    return String::New(BridgeSingletonTexts::kLogTag);
}

void SharingLog(String* text)
{
    DebugConsole::Log(SharingTag(), text, nullptr);
}

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// added without a name here. The fixed int32_t base lets a SharingResult hold a number outside the
// three, such as 7, and that one ends as "Unknown".
const char* SharingResultName(SharingResult result)
{
    switch (result)
    {
    case SharingResult::Closed:
        return "Closed";
    case SharingResult::Sent:
        return "Sent";
    case SharingResult::Failed:
        return "Failed";
    }
    return "Unknown";
}

// Common answer of the five availability methods. It writes "Is the service available? False" to
// the log and returns false, which sends the asking method down its failure path.
bool Unavailable(const char*)
{
    SharingLog(String::Concat(String::New(Sharing::kAvailabilityText), String::New("False")));
    return false;
}
} // namespace

PRAVIK_DEFINE_ENUM(SharingResult, {.image = kGameImage, .name = "SharingResult"});
PRAVIK_DEFINE_CLASS(SharingCompletion, {.image = kGameImage,
                                        .name = "SharingCompletion",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(
    Sharing, {.image = kGameImage, .name = "Sharing", .fields = kSharingFields, .methods = kSharingMethods});

// The default exclusions are a managed array, created here rather than in the field's initialiser.
// Until Ctor has run the field is null, and the overloads that rely on it would make ShareCore
// pass Share a null options string.
void Sharing::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    defaultExcludedShareOptions = Options::New({1, 2, 5});
}

// The base parses every answer as 0 and has no failure text.
void Sharing::ParseSharingFinishedData(String*, SharingResult& result)
{
    // The message is not read, so even a request that could not be carried out reaches the
    // callback as Closed and not as Failed. An override has to write result itself for Sent or
    // Failed to be reported.
    result = SharingResult::Closed;
}
String* Sharing::SharingFailedResponse()
{
    // This text goes straight into ParseSharingFinishedData by way of SharingFinished. A subclass
    // that overrides one of the pair must keep the other able to understand it; the mail, message,
    // social and application pairs are tied in the same way.
    return String::Empty();
}
void Sharing::ParseMailShareFinishedData(String*, SharingResult& result)
{
    result = SharingResult::Closed;
}
String* Sharing::MailShareFailedResponse()
{
    return String::Empty();
}
// Both SendMail and ShowMailShareComposer ask through this virtual call, so a single override
// changes the answer for direct mails and for composers.
bool Sharing::IsMailServiceAvailable()
{
    return Unavailable("mail");
}
void Sharing::ParseMessageShareFinishedData(String*, SharingResult& result)
{
    result = SharingResult::Closed;
}
String* Sharing::MessageShareFailedResponse()
{
    return String::Empty();
}
bool Sharing::IsMessagingServiceAvailable()
{
    return Unavailable("messages");
}
void Sharing::ParseSocialShareFinishedDataA(String*, SharingResult& result)
{
    result = SharingResult::Closed;
}
void Sharing::ParseSocialShareFinishedDataB(String*, SharingResult& result)
{
    result = SharingResult::Closed;
}
String* Sharing::SocialShareFailedResponseA()
{
    return String::Empty();
}
// A and B have separate failure texts and parsers, so a subclass can give each service its own
// message format without telling them apart inside one method.
String* Sharing::SocialShareFailedResponseB()
{
    return String::Empty();
}
bool Sharing::IsSocialServiceAAvailable()
{
    return Unavailable("social A");
}
bool Sharing::IsSocialServiceBAvailable()
{
    return Unavailable("social B");
}
void Sharing::ParseAppShareFinishedData(String*, SharingResult& result)
{
    result = SharingResult::Closed;
}
String* Sharing::AppShareFailedResponse()
{
    return String::Empty();
}
bool Sharing::IsAppShareServiceAvailable()
{
    return Unavailable("application");
}

// Relies on ShowViewRoutine having paused the game and stored the callback already, because
// MailShareFinished resumes the game and invokes whatever callback is stored. With the service
// available this base version does nothing more, and the request stays open until
// MailShareFinished is called.
void Sharing::ShowMailShareComposer(MailShareComposer*)
{
    if (!IsMailServiceAvailable())
        MailShareFinished(MailShareFailedResponse());
}

// With this class's own answers the callback runs before SendMail returns: the service is
// unavailable, MailShareFinished parses Closed, and Finish logs "Mail sharing finished: Closed".
// If an override reports the service as available, the base body returns with the game still
// paused, and MailShareFinished has to be called later to end the request.
void Sharing::SendMail(String*, String*, bool, Bytes*, String*, String*, Texts*, SharingCompletion* callback)
{
    BridgePause::Pause();
    // The callback must be stored before the availability test, since the failure path below
    // invokes it within this same call.
    completionCallback = callback;
    if (!IsMailServiceAvailable())
        MailShareFinished(MailShareFailedResponse());
}

// Needs the same preparation by ShowViewRoutine as the mail composer: it neither pauses nor stores
// a callback itself.
void Sharing::ShowMessageShareComposer(MessageShareComposer*)
{
    if (!IsMessagingServiceAvailable())
        MessageShareFinished(MessageShareFailedResponse());
}

// Unlike ShowMessageShareComposer this is a complete request of its own, so it pauses and stores
// the callback before it asks for the service. Both then share one failure path through
// MessageShareFinished.
void Sharing::SendTextMessage(String*, Texts*, SharingCompletion* callback)
{
    BridgePause::Pause();
    completionCallback = callback;
    if (!IsMessagingServiceAvailable())
        MessageShareFinished(MessageShareFailedResponse());
}

// Takes the general SocialShareComposer, so the composer's type no longer tells which service is
// meant: the choice between A and B is made by ShowViewRoutine when it picks the method to call.
void Sharing::ShowSocialShareComposerA(SocialShareComposer*)
{
    if (!IsSocialServiceAAvailable())
        SocialShareFinishedA(SocialShareFailedResponseA());
}

void Sharing::ShowSocialShareComposerB(SocialShareComposer*)
{
    if (!IsSocialServiceBAvailable())
        SocialShareFinishedB(SocialShareFailedResponseB());
}

void Sharing::ShowAppShareComposer(AppShareComposer*)
{
    if (!IsAppShareServiceAvailable())
        AppShareFinished(AppShareFailedResponse());
}

void Sharing::ShareTextOnApp(String* text, SharingCompletion* callback)
{
    BridgePause::Pause();
    completionCallback = callback;
    // The text is tested first, so a null or empty one skips the availability query and the log
    // line that goes with it. When both tests pass, the request is left open and the game paused
    // until AppShareFinished is called.
    if (!String::IsNullOrEmpty(text) && IsAppShareServiceAvailable())
        return;
    SharingLog(String::New(kNoAppTextText));
    AppShareFinished(AppShareFailedResponse());
}

void Sharing::ShareImageOnApp(Bytes* imageData, SharingCompletion* callback)
{
    BridgePause::Pause();
    completionCallback = callback;
    // Null alone counts as a missing image here; an array of length zero passes the first test and
    // goes on to the availability query. The helpers that fail to get an image pass null on
    // purpose to reach the failure path below.
    if (imageData != nullptr && IsAppShareServiceAvailable())
        return;
    DebugConsole::LogError(SharingTag(), String::New(kNoAppImageText), nullptr);
    AppShareFinished(AppShareFailedResponse());
}

// Without a platform share sheet the request would wait for ever with the
// game paused: it ends at once through the failure path instead.
void Sharing::ShowShareSheet(ShareSheet*)
{
    SharingFinished(SharingFailedResponse());
}

void Sharing::Share(String*, String*, Bytes*, String*, SharingCompletion* callback)
{
    // Finish resumes the game without checking whether it was paused, so each request that ends
    // there needs its own Pause first.
    BridgePause::Pause();
    completionCallback = callback;
    SharingFinished(SharingFailedResponse());
}

// The game is resumed before the callback runs, so a callback may start another request at once.
// In the reverse order, the pause made by that new request would be followed by this Resume. The
// kind text is only a log prefix: with "Sharing finished: " and Sent, the line reads "Sharing
// finished: Sent".
void Sharing::Finish(const char* kind, SharingResult result)
{
    BridgePause::Resume();
    SharingLog(String::Concat(String::New(kind), String::New(SharingResultName(result))));
    // A null callback is allowed and means that the caller does not want the result. The field
    // keeps its value after the call, until the next request overwrites it.
    if (completionCallback != nullptr)
        completionCallback->Invoke(result);
}

void Sharing::SharingFinished(String* message)
{
    // Closed is the starting value, so it is also what gets reported if an overriding parser
    // returns without writing the result.
    SharingResult result = SharingResult::Closed;
    ParseSharingFinishedData(message, result);
    Finish("Sharing finished: ", result);
}

void Sharing::MailShareFinished(String* message)
{
    SharingResult result = SharingResult::Closed;
    ParseMailShareFinishedData(message, result);
    Finish("Mail sharing finished: ", result);
}

// Each finished event differs from the others only in the parser it calls and in its log prefix,
// so a change to how requests end belongs in Finish.
void Sharing::MessageShareFinished(String* message)
{
    SharingResult result = SharingResult::Closed;
    ParseMessageShareFinishedData(message, result);
    Finish("Message sharing finished: ", result);
}

void Sharing::SocialShareFinishedA(String* message)
{
    SharingResult result = SharingResult::Closed;
    ParseSocialShareFinishedDataA(message, result);
    Finish("Social sharing (A) finished: ", result);
}

void Sharing::SocialShareFinishedB(String* message)
{
    SharingResult result = SharingResult::Closed;
    ParseSocialShareFinishedDataB(message, result);
    Finish("Social sharing (B) finished: ", result);
}

// Ends requests from ShareTextOnApp, the ShareImageOnApp overloads and ShowAppShareComposer alike,
// so an overriding parser cannot tell from the call whether text, an image or a composer was
// shared.
void Sharing::AppShareFinished(String* message)
{
    SharingResult result = SharingResult::Closed;
    ParseAppShareFinishedData(message, result);
    Finish("Application sharing finished: ", result);
}

void Sharing::ShowView(IShareView* composer, SharingCompletion* callback)
{
    StartCoroutine(ShowViewRoutine(composer, callback));
}

pravik::Routine Sharing::ShowViewRoutine(IShareView* composer, SharingCompletion* callback)
{
    // The pause comes after this wait, so the game keeps running while the composer gets its
    // content ready. A composer that never reports ready keeps the routine yielding, and its
    // callback is not called.
    while (!pravik::NotNull(composer)->IsReadyToShowView())
        co_yield nullptr;
    BridgePause::Pause();
    // Stored only now, not when ShowView was called, so another request made during the wait still
    // finishes with its own callback.
    completionCallback = callback;
    // The interface does not say which kind of composer it is, so the casts are tried in turn and
    // the first that succeeds decides. A new composer type needs its own branch, or it ends in the
    // invalid cast at the bottom, which names the object's real class and ShareSheet as the
    // expected one.
    if (auto* mail = dynamic_cast<MailShareComposer*>(composer))
        ShowMailShareComposer(mail);
    else if (auto* message = dynamic_cast<MessageShareComposer*>(composer))
        ShowMessageShareComposer(message);
    else if (auto* app = dynamic_cast<AppShareComposer*>(composer))
        ShowAppShareComposer(app);
    else if (auto* first = dynamic_cast<SocialShareComposerA*>(composer))
        ShowSocialShareComposerA(first);
    else if (auto* second = dynamic_cast<SocialShareComposerB*>(composer))
        ShowSocialShareComposerB(second);
    else if (auto* sheet = dynamic_cast<ShareSheet*>(composer))
        ShowShareSheet(sheet);
    else
        pravik::ThrowInvalidCast(dynamic_cast<pravik::Object*>(composer)->GetClass(),
                                 pravik::ClassOf<ShareSheet>());
}

// An override of SendMail meets a mail without attachment in several forms: empty type and name
// from here, nulls from SendMailWithTexture, and a type with a null name from
// SendMailWithAttachment. The null data is what they have in common, so that is the thing to test.
void Sharing::SendPlainTextMail(String* subject, String* body, Texts* toRecipients,
                                SharingCompletion* callback)
{
    SendMail(subject, body, false, nullptr, String::Empty(), String::Empty(), toRecipients, callback);
}

void Sharing::SendHTMLTextMail(String* subject, String* body, Texts* toRecipients,
                               SharingCompletion* callback)
{
    SendMail(subject, body, true, nullptr, String::Empty(), String::Empty(), toRecipients, callback);
}

// The capture is handed over through the delegate, and SendMail runs from there. The game is
// therefore paused only after the picture has been taken, and the callback follows later still.
void Sharing::SendMailWithScreenshot(String* subject, String* body, bool isHtmlBody, Texts* toRecipients,
                                     SharingCompletion* callback)
{
    StartCoroutine(TextureUtility::TakeScreenshot(pravik::NewDelegate<ScreenshotCompletion>(
        [this, subject, body, isHtmlBody, toRecipients, callback](Texture2D* capture)
        {
            SendMail(subject, body, isHtmlBody, pravik::NotNull(capture)->EncodeToPNG(),
                     String::New(ShareTexts::kPngMimeType), String::New(kScreenshotFileName), toRecipients,
                     callback);
        })));
}

void Sharing::SendMailWithTexture(String* subject, String* body, bool isHtmlBody, Texture2D* texture,
                                  Texts* toRecipients, SharingCompletion* callback)
{
    // A missing texture does not cancel the mail: it goes out with null data, type and name after
    // a warning. This differs from ShareImageOnApp, where a missing texture ends the request.
    if (!TavroEngine::Object::op_Implicit(texture))
    {
        DebugConsole::LogWarning(SharingTag(), String::New(kNoTextureText), nullptr);
        SendMail(subject, body, isHtmlBody, nullptr, nullptr, nullptr, toRecipients, callback);
        return;
    }
    SendMail(subject, body, isHtmlBody, texture->EncodeToPNG(), String::New(ShareTexts::kPngMimeType),
             String::New(ShareTexts::kImageFileName), toRecipients, callback);
}

// Loads the file first and sends the mail from the completion delegate, so SendMail is reached on
// both outcomes and the caller's callback is not lost when the file cannot be read.
void Sharing::SendMailWithAttachment(String* subject, String* body, bool isHtmlBody, String* attachmentPath,
                                     String* mimeType, Texts* toRecipients, SharingCompletion* callback)
{
    auto* download = pravik::New<AssetDownload>(URL::FileURLWithPath(attachmentPath), true);
    download->set_OnCompletion(pravik::NewDelegate<AssetDownloadCompletion>(
        [this, subject, body, isHtmlBody, attachmentPath, mimeType, toRecipients,
         callback](TavroEngine::WWW* transfer, String* error)
        {
            if (!String::IsNullOrEmpty(error))
            {
                DebugConsole::LogWarning(SharingTag(),
                                         String::Concat(String::New(kAttachmentFailedText), error), nullptr);
                // The mail still goes out without its attachment. The caller's MIME type is passed
                // on even so, while data and file name are null.
                SendMail(subject, body, isHtmlBody, nullptr, mimeType, nullptr, toRecipients, callback);
                return;
            }
            // The recipient sees just the last part of the path: "saves/log.txt" gives "log.txt".
            SendMail(subject, body, isHtmlBody, pravik::NotNull(transfer)->get_bytes(), mimeType,
                     System::IO::Path::GetFileName(attachmentPath), toRecipients, callback);
        }));
    // Started after the completion delegate is set, so that the result has somewhere to go however
    // early it arrives.
    download->StartRequest();
}

// Uses the byte form of ShareImageOnApp once the capture is encoded, so the pause and the callback
// are handled there.
void Sharing::ShareScreenshotOnApp(SharingCompletion* callback)
{
    StartCoroutine(TextureUtility::TakeScreenshot(pravik::NewDelegate<ScreenshotCompletion>(
        [this, callback](Texture2D* capture)
        { ShareImageOnApp(pravik::NotNull(capture)->EncodeToPNG(), callback); })));
}

void Sharing::ShareImageAtPathOnApp(String* path, SharingCompletion* callback)
{
    auto* download = pravik::New<AssetDownload>(URL::New(path), true);
    download->set_OnCompletion(pravik::NewDelegate<AssetDownloadCompletion>(
        [this, callback](TavroEngine::WWW* transfer, String* error)
        {
            if (!String::IsNullOrEmpty(error))
            {
                DebugConsole::LogError(SharingTag(),
                                       String::Concat(String::New(kAttachmentFailedText), error), nullptr);
                // Null bytes lead ShareImageOnApp into its failure path, so the caller still gets
                // its callback. The cast is required: a bare nullptr would fit both the byte and
                // the texture overload.
                ShareImageOnApp(static_cast<Bytes*>(nullptr), callback);
                return;
            }
            ShareImageOnApp(pravik::NotNull(transfer)->get_bytes(), callback);
        }));
    download->StartRequest();
}

// Encodes on the spot and passes the PNG bytes to the virtual overload, so a platform subclass has
// just the byte form to implement. A missing texture becomes null bytes, which that overload turns
// into a finished request.
void Sharing::ShareImageOnApp(Texture2D* texture, SharingCompletion* callback)
{
    if (!TavroEngine::Object::op_Implicit(texture))
    {
        DebugConsole::LogError(SharingTag(), String::New(kNoTextureText), nullptr);
        ShareImageOnApp(static_cast<Bytes*>(nullptr), callback);
        return;
    }
    ShareImageOnApp(texture->EncodeToPNG(), callback);
}

// The short overloads fill in defaultExcludedShareOptions, exclusions 1, 2 and 5 as set by Ctor.
// To exclude nothing, call the longer overload with a null or an empty array.
void Sharing::ShareTextMessage(String* message, SharingCompletion* callback)
{
    ShareTextMessage(message, defaultExcludedShareOptions, callback);
}

void Sharing::ShareTextMessage(String* message, Options* excludedShareOptions, SharingCompletion* callback)
{
    ShareCore(message, nullptr, nullptr, excludedShareOptions, callback);
}

void Sharing::ShareURL(String* message, String* url, SharingCompletion* callback)
{
    ShareURL(message, url, defaultExcludedShareOptions, callback);
}

void Sharing::ShareURL(String* message, String* url, Options* excludedShareOptions,
                       SharingCompletion* callback)
{
    // An empty address only causes a warning; the request goes on and the message is still shared.
    if (String::IsNullOrEmpty(url))
        DebugConsole::LogWarning(SharingTag(), String::New(kEmptyAddressText), nullptr);
    ShareCore(message, url, nullptr, excludedShareOptions, callback);
}

void Sharing::ShareScreenshot(String* message, SharingCompletion* callback)
{
    ShareScreenshot(message, defaultExcludedShareOptions, callback);
}

// The exclusions are captured with the message and used when the picture arrives, so changing the
// default field in between has no effect on a request already started.
void Sharing::ShareScreenshot(String* message, Options* excludedShareOptions, SharingCompletion* callback)
{
    StartCoroutine(TextureUtility::TakeScreenshot(pravik::NewDelegate<ScreenshotCompletion>(
        [this, message, excludedShareOptions, callback](Texture2D* capture)
        { ShareImage(message, capture, excludedShareOptions, callback); })));
}

void Sharing::ShareImage(String* message, Texture2D* texture, SharingCompletion* callback)
{
    ShareImage(message, texture, defaultExcludedShareOptions, callback);
}

void Sharing::ShareImage(String* message, Texture2D* texture, Options* excludedShareOptions,
                         SharingCompletion* callback)
{
    // Stays null when there is no texture, and the message is then shared without an image instead
    // of the request being dropped.
    Bytes* image = nullptr;
    if (TavroEngine::Object::op_Implicit(texture))
        image = texture->EncodeToPNG();
    else
        DebugConsole::LogWarning(SharingTag(), String::New(kNoTextureText), nullptr);
    ShareCore(message, nullptr, image, excludedShareOptions, callback);
}

void Sharing::ShareImageAtPath(String* message, String* path, SharingCompletion* callback)
{
    ShareImageAtPath(message, path, defaultExcludedShareOptions, callback);
}

// A file that cannot be read costs only the image: the delegate logs a warning and shares the
// message alone. ShareImageAtPathOnApp, which has no message to fall back on, ends through its
// failure path instead.
void Sharing::ShareImageAtPath(String* message, String* path, Options* excludedShareOptions,
                               SharingCompletion* callback)
{
    auto* download = pravik::New<AssetDownload>(URL::FileURLWithPath(path), true);
    download->set_OnCompletion(pravik::NewDelegate<AssetDownloadCompletion>(
        [this, message, excludedShareOptions, callback](TavroEngine::WWW* transfer, String* error)
        {
            Bytes* image = nullptr;
            if (!String::IsNullOrEmpty(error))
                DebugConsole::LogWarning(SharingTag(),
                                         String::Concat(String::New(kAttachmentFailedText), error), nullptr);
            else
                image = pravik::NotNull(transfer)->get_bytes();
            ShareCore(message, nullptr, image, excludedShareOptions, callback);
        }));
    download->StartRequest();
}

// Bytes are passed on as they are, with no encoding and no warning for null. There is no overload
// taking exclusions, so callers with raw bytes get the default ones.
void Sharing::ShareImage(String* message, Bytes* imageData, SharingCompletion* callback)
{
    ShareCore(message, nullptr, imageData, defaultExcludedShareOptions, callback);
}

// Single way into Share for text, addresses and images; whatever a request does not carry is
// passed as null. It turns the exclusions into text because Share takes them as one JSON string.
void Sharing::ShareCore(String* message, String* url, Bytes* imageData, Options* excludedShareOptions,
                        SharingCompletion* callback)
{
    // Null exclusions stay a null string, while an empty array is still written out as an empty
    // list, so an override of Share can receive either.
    String* options = nullptr;
    if (excludedShareOptions != nullptr)
    {
        auto* list = pravik::New<PlatformJson::List>();
        for (uint32_t i = 0; i < excludedShareOptions->Length(); ++i)
            list->Add(pravik::Box(excludedShareOptions->Data()[i]));
        options = PlatformJsonExtensions::ToJson(list);
    }
    Share(message, url, imageData, options, callback);
}

} // namespace game
