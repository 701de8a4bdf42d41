/*
 * Fills the share records with images and attachments and registers their classes with the
 * runtime. A texture is encoded as PNG and stored, for mail through AddAttachment and for the
 * other composers straight into ImageData. A mail attachment named by path takes a longer way: the
 * composer marks itself as loading, a MailAttachmentLoad waits for the download, and its
 * OnFinished clears the mark and hands the bytes back to the composer. Until then the composer's
 * IsReadyToShowView answers false.
 */
#include "game/plugins/sharing/ShareComposers.h"

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/web/AssetDownload.h"
#include "game/plugins/web/URL.h"
#include "platform/pravik/io/File.h"

namespace game
{

using System::String;

namespace
{
// The metadata registers these fields as private although the C++ members are public; C++ callers
// have the get_ and set_ methods for them.
constexpr uint16_t kComposerProperty = pravik::kFieldPrivate;
// Holds the address of the class getter, not its result, so building this table does not need the
// interface's class yet.
const pravik::ClassGetter kShareViewInterfaces[] = {&pravik::ClassOf<IShareView>};

pravik::FieldInfo kMailComposerFields[] = {
    PRAVIK_FIELD(MailShareComposer, isLoadingAttachment, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, isBusy, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, Subject, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, Body, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, IsHtmlBody, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, ToRecipients, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, CcRecipients, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, BccRecipients, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, AttachmentData, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, AttachmentFileName, kComposerProperty),
    PRAVIK_FIELD(MailShareComposer, MimeType, kComposerProperty),
};
pravik::MethodInfo kMailComposerMethods[] = {
    PRAVIK_CTOR(MailShareComposer, kPublicMethod),
    PRAVIK_METHOD(MailShareComposer, IsReadyToShowView, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(MailShareComposer, AddImage, kPublicMethod),
    PRAVIK_METHOD(MailShareComposer, AddAttachment, kPublicMethod),
    PRAVIK_METHOD(MailShareComposer, AddAttachmentAtPath, kPublicMethod),
};
pravik::FieldInfo kAttachmentLoadFields[] = {
    PRAVIK_FIELD(MailAttachmentLoad, path, pravik::kFieldPrivate),
    PRAVIK_FIELD(MailAttachmentLoad, mimeType, pravik::kFieldPrivate),
    PRAVIK_FIELD(MailAttachmentLoad, composer, pravik::kFieldPrivate),
};
// Lists OnFinished, the method that the download's completion delegate is bound to.
pravik::MethodInfo kAttachmentLoadMethods[] = {
    PRAVIK_METHOD(MailAttachmentLoad, OnFinished, kPublicMethod),
};
pravik::FieldInfo kMessageComposerFields[] = {
    PRAVIK_FIELD(MessageShareComposer, Body, kComposerProperty),
    PRAVIK_FIELD(MessageShareComposer, ToRecipients, kComposerProperty),
};
pravik::MethodInfo kMessageComposerMethods[] = {
    PRAVIK_CTOR(MessageShareComposer, kPublicMethod),
    PRAVIK_METHOD(MessageShareComposer, IsReadyToShowView, kVirtualMethod | pravik::kMethodNewSlot),
};
pravik::FieldInfo kShareSheetFields[] = {
    PRAVIK_FIELD(ShareSheet, isBusy, kComposerProperty),
    PRAVIK_FIELD(ShareSheet, ExcludedShareOptions, kComposerProperty),
    PRAVIK_FIELD(ShareSheet, Text, kComposerProperty),
    PRAVIK_FIELD(ShareSheet, URL, kComposerProperty),
    PRAVIK_FIELD(ShareSheet, ImageData, kComposerProperty),
};
// The two option accessors open new virtual slots here, which SocialShareSheet then takes over.
pravik::MethodInfo kShareSheetMethods[] = {
    PRAVIK_CTOR(ShareSheet, kPublicMethod),
    PRAVIK_METHOD(ShareSheet, IsReadyToShowView, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(ShareSheet, AddImage, kPublicMethod),
    PRAVIK_METHOD(ShareSheet, get_ExcludedShareOptions, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(ShareSheet, set_ExcludedShareOptions, kVirtualMethod | pravik::kMethodNewSlot),
};
// No kMethodNewSlot on the accessors: they override the slots of ShareSheet, so a call through a
// ShareSheet pointer reaches the fixed-options versions.
pravik::MethodInfo kSocialSheetMethods[] = {
    PRAVIK_CTOR(SocialShareSheet, kPublicMethod),
    PRAVIK_METHOD(SocialShareSheet, get_ExcludedShareOptions, kVirtualMethod),
    PRAVIK_METHOD(SocialShareSheet, set_ExcludedShareOptions, kVirtualMethod),
};
pravik::FieldInfo kSocialComposerFields[] = {
    PRAVIK_FIELD(SocialShareComposer, isBusy, kComposerProperty),
    PRAVIK_FIELD(SocialShareComposer, ServiceType, kComposerProperty),
    PRAVIK_FIELD(SocialShareComposer, Text, kComposerProperty),
    PRAVIK_FIELD(SocialShareComposer, URL, kComposerProperty),
    PRAVIK_FIELD(SocialShareComposer, ImageData, kComposerProperty),
};
// This constructor takes the service type and is registered under its explicit name and address;
// the subclasses' constructors take no argument and use PRAVIK_CTOR.
pravik::MethodInfo kSocialComposerMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &SocialShareComposer::Ctor, kPublicMethod),
    PRAVIK_METHOD(SocialShareComposer, IsReadyToShowView, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(SocialShareComposer, AddImage, kPublicMethod),
};
pravik::MethodInfo kSocialComposerAMethods[] = {PRAVIK_CTOR(SocialShareComposerA, kPublicMethod)};
pravik::MethodInfo kSocialComposerBMethods[] = {PRAVIK_CTOR(SocialShareComposerB, kPublicMethod)};
pravik::FieldInfo kAppComposerFields[] = {
    PRAVIK_FIELD(AppShareComposer, isBusy, kComposerProperty),
    PRAVIK_FIELD(AppShareComposer, Text, kComposerProperty),
    PRAVIK_FIELD(AppShareComposer, ImageData, kComposerProperty),
};
pravik::MethodInfo kAppComposerMethods[] = {
    PRAVIK_CTOR(AppShareComposer, kPublicMethod),
    PRAVIK_METHOD(AppShareComposer, IsReadyToShowView, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(AppShareComposer, AddImage, kPublicMethod),
};

// The engine's own conversion to bool decides whether there is a texture, not a plain pointer
// test, so whatever it counts as absent gives null and is never encoded.
pravik::Array<uint8_t>* PngOrNone(TavroEngine::Texture2D* texture)
{
    return TavroEngine::Object::op_Implicit(texture) ? texture->EncodeToPNG() : nullptr;
}
} // namespace

PRAVIK_DEFINE_CLASS(IShareView, {.image = kGameImage, .name = "IShareView"});
// The sealed flag mirrors final in the C++ declaration. ShareSheet and SocialShareComposer go
// without it because other classes derive from them.
PRAVIK_DEFINE_CLASS(MailShareComposer, {.image = kGameImage,
                                        .name = "MailShareComposer",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                        .interfaces = kShareViewInterfaces,
                                        .fields = kMailComposerFields,
                                        .methods = kMailComposerMethods});
PRAVIK_DEFINE_CLASS(MailAttachmentLoad, {.image = kGameImage,
                                         .name = "MailAttachmentLoad",
                                         .fields = kAttachmentLoadFields,
                                         .methods = kAttachmentLoadMethods});
PRAVIK_DEFINE_CLASS(MessageShareComposer, {.image = kGameImage,
                                           .name = "MessageShareComposer",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                           .interfaces = kShareViewInterfaces,
                                           .fields = kMessageComposerFields,
                                           .methods = kMessageComposerMethods});
PRAVIK_DEFINE_CLASS(ShareSheet, {.image = kGameImage,
                                 .name = "ShareSheet",
                                 .interfaces = kShareViewInterfaces,
                                 .fields = kShareSheetFields,
                                 .methods = kShareSheetMethods});
// Neither interfaces nor fields are listed, since this class adds none of its own and gets both
// from ShareSheet. The two social composer subclasses do the same with SocialShareComposer.
PRAVIK_DEFINE_CLASS(SocialShareSheet, {.image = kGameImage,
                                       .name = "SocialShareSheet",
                                       .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                       .methods = kSocialSheetMethods});
PRAVIK_DEFINE_CLASS(SocialShareComposer, {.image = kGameImage,
                                          .name = "SocialShareComposer",
                                          .interfaces = kShareViewInterfaces,
                                          .fields = kSocialComposerFields,
                                          .methods = kSocialComposerMethods});
PRAVIK_DEFINE_CLASS(SocialShareComposerA, {.image = kGameImage,
                                           .name = "SocialShareComposerA",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                           .methods = kSocialComposerAMethods});
PRAVIK_DEFINE_CLASS(SocialShareComposerB, {.image = kGameImage,
                                           .name = "SocialShareComposerB",
                                           .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                           .methods = kSocialComposerBMethods});
PRAVIK_DEFINE_CLASS(AppShareComposer, {.image = kGameImage,
                                       .name = "AppShareComposer",
                                       .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                       .interfaces = kShareViewInterfaces,
                                       .fields = kAppComposerFields,
                                       .methods = kAppComposerMethods});

void MailShareComposer::AddImage(TavroEngine::Texture2D* texture)
{
    if (!TavroEngine::Object::op_Implicit(texture))
    {
        // Three nulls clear data, name and type together, so no old file name is left beside
        // missing data.
        AddAttachment(nullptr, nullptr, nullptr);
        return;
    }
    // The name and the MIME type are constants that match the PNG encoding; every image attached
    // this way is called image.png.
    AddAttachment(texture->EncodeToPNG(), String::New(ShareTexts::kImageFileName),
                  String::New(ShareTexts::kPngMimeType));
}

// The composer holds one attachment, so each call replaces the former one whole. The loading flag
// is not touched here; MailAttachmentLoad::OnFinished clears it before it calls this method.
void MailShareComposer::AddAttachment(Bytes* data, String* fileName, String* mimeType)
{
    AttachmentData = data;
    AttachmentFileName = fileName;
    MimeType = mimeType;
}

void MailShareComposer::AddAttachmentAtPath(String* path, String* mimeType)
{
    // The completion receives only the transfer and an error, so this object carries the path, the
    // MIME type and the composer across to it.
    auto* load = pravik::New<MailAttachmentLoad>(path, mimeType, this);
    // Raised before the request starts. If it were raised afterwards, a completion that came at
    // once would clear it too early and the composer would then stay not ready.
    isLoadingAttachment = true;
    auto* download = pravik::New<AssetDownload>(URL::FileURLWithPath(path), true);
    // The delegate is bound to the load object and set before StartRequest, so that no completion
    // can be missed.
    download->set_OnCompletion(
        pravik::NewDelegate<AssetDownloadCompletion, &MailAttachmentLoad::OnFinished>(load));
    download->StartRequest();
}

void MailAttachmentLoad::OnFinished(TavroEngine::WWW* transfer, String* error)
{
    // Cleared before the error test because both outcomes end the load. If only the success path
    // cleared it, one unreadable file would keep the mail from ever being ready.
    composer->isLoadingAttachment = false;
    // A null or an empty error both count as success.
    if (!String::IsNullOrEmpty(error))
    {
        // The error is appended to the fixed text: an error of "timeout" logs "The mail attachment
        // could not be read: timeout".
        DebugConsole::LogWarning(String::New(BridgeSingletonTexts::kLogTag),
                                 String::Concat(String::New(kFailedText), error), nullptr);
        return;
    }
    // The transfer is needed on this path only, so its null check comes after the error test. The
    // attachment is named after the last part of the path: "shots/win.png" gives "win.png". The
    // MIME type is the caller's and is not derived from the extension.
    composer->AddAttachment(pravik::NotNull(transfer)->get_bytes(), System::IO::Path::GetFileName(path),
                            mimeType);
}

// An absent texture stores null and so removes an earlier image; Text and URL stay as they were.
void ShareSheet::AddImage(TavroEngine::Texture2D* texture)
{
    ImageData = PngOrNone(texture);
}

void SocialShareSheet::Ctor()
{
    ShareSheet::Ctor();
    // Written straight to the field because this class's setter only warns; going through it would
    // leave the list null. Each sheet gets an array of its own.
    ExcludedShareOptions = Options::New({5, 2, 1});
}

// The argument is unnamed because it is ignored, so even passing the current list logs the
// warning. Code that handles any ShareSheet must not rely on the setter taking effect.
void SocialShareSheet::set_ExcludedShareOptions(Options*)
{
    DebugConsole::LogWarning(String::New(BridgeSingletonTexts::kLogTag), String::New(kFixedOptionsText),
                             nullptr);
}

void SocialShareComposer::AddImage(TavroEngine::Texture2D* texture)
{
    ImageData = PngOrNone(texture);
}

// This class shares no base with ShareSheet or SocialShareComposer beyond the object and the
// interface; PngOrNone is what keeps the rule for absent textures the same in all three.
void AppShareComposer::AddImage(TavroEngine::Texture2D* texture)
{
    ImageData = PngOrNone(texture);
}

} // namespace game
