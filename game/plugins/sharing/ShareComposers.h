/*
 * Declares the share records as runtime objects that answer one readiness question through
 * IShareView. Game code creates a record, fills it through setters or AddImage, and the getters
 * give the content back. Readiness is computed from flags at the moment of the call and no event
 * announces a change, so a caller that gets false has to ask again. MailAttachmentLoad links a
 * mail composer to its background read, while the social classes specialise their bases mainly
 * through what their constructors set.
 */
#pragma once
// The records the game fills before the sharing feature shows a platform
// composer: one per kind of share. Each tells whether a load it started
// (a mail attachment read from a file) still runs; the sharing feature
// waits for it before it shows the view.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/platform/WWW.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Array.h"

namespace game
{

class IShareView
{
    PRAVIK_INTERFACE(IShareView)
public:
    // The implementations here only read flags: they neither wait nor start a load.
    virtual bool IsReadyToShowView() = 0;
};

// MailShareComposer::AddImage uses both texts with bytes from EncodeToPNG, so the extension, the
// MIME type and the encoding have to change together.
struct ShareTexts
{
    static constexpr const char* kImageFileName = "image.png";
    static constexpr const char* kPngMimeType = "image/png";
};

// Data, file name and MIME type describe a single attachment. AddAttachment sets all three at
// once, while the separate setters change one and leave the others.
class MailShareComposer final : public pravik::Object, public IShareView
{
    PRAVIK_OBJECT(MailShareComposer, pravik::Object)
public:
    using Texts = pravik::Array<System::String*>;
    using Bytes = pravik::Array<uint8_t>;

    void Ctor() {}
    // Both flags have to be false: with isLoadingAttachment true and isBusy false the answer is
    // still false.
    bool IsReadyToShowView() override { return !isLoadingAttachment && !isBusy; }

    // The texture as a PNG attachment; none clears the attachment.
    void AddImage(TavroEngine::Texture2D* texture);
    void AddAttachment(Bytes* data, System::String* fileName, System::String* mimeType);
    // Read in the background: not ready until it has arrived or failed (a
    // failure logs a warning and keeps the attachment there was).
    void AddAttachmentAtPath(System::String* path, System::String* mimeType);

    System::String* get_Subject() const { return Subject; }
    void set_Subject(System::String* value) { Subject = value; }
    System::String* get_Body() const { return Body; }
    void set_Body(System::String* value) { Body = value; }
    bool get_IsHtmlBody() const { return IsHtmlBody; }
    void set_IsHtmlBody(bool value) { IsHtmlBody = value; }
    Texts* get_ToRecipients() const { return ToRecipients; }
    void set_ToRecipients(Texts* value) { ToRecipients = value; }
    Texts* get_CcRecipients() const { return CcRecipients; }
    void set_CcRecipients(Texts* value) { CcRecipients = value; }
    Texts* get_BccRecipients() const { return BccRecipients; }
    void set_BccRecipients(Texts* value) { BccRecipients = value; }
    Bytes* get_AttachmentData() const { return AttachmentData; }
    // Replaces the bytes alone; the old file name and MIME type stay until they are set too.
    void set_AttachmentData(Bytes* value) { AttachmentData = value; }
    System::String* get_AttachmentFileName() const { return AttachmentFileName; }
    void set_AttachmentFileName(System::String* value) { AttachmentFileName = value; }
    System::String* get_MimeType() const { return MimeType; }
    void set_MimeType(System::String* value) { MimeType = value; }

    // Raised by AddAttachmentAtPath and cleared by MailAttachmentLoad::OnFinished, whether the
    // read succeeded or failed.
    bool isLoadingAttachment = false;
    bool isBusy = false; // a platform's own load; nothing here sets it
    System::String* Subject = nullptr;
    System::String* Body = nullptr;
    bool IsHtmlBody = false;
    // The three recipient lists are null, not empty, until they are set, so a reader has to allow
    // for null.
    Texts* ToRecipients = nullptr;
    Texts* CcRecipients = nullptr;
    Texts* BccRecipients = nullptr;
    // Null means no attachment. The array is kept by pointer and not copied, so later changes to
    // its bytes show up here.
    Bytes* AttachmentData = nullptr;
    System::String* AttachmentFileName = nullptr;
    System::String* MimeType = nullptr;
};

// One attachment read for a mail composer.
class MailAttachmentLoad final : public pravik::Object
{
    PRAVIK_OBJECT(MailAttachmentLoad, pravik::Object)
public:
    static constexpr const char* kFailedText = "The mail attachment could not be read: ";

    // The composer must not be null: OnFinished uses it without a test. AddAttachmentAtPath passes
    // itself.
    void Ctor(System::String* filePath, System::String* type, MailShareComposer* into)
    {
        path = filePath;
        mimeType = type;
        composer = into;
    }
    void OnFinished(TavroEngine::WWW* transfer, System::String* error);

    // The original file path, kept because OnFinished takes the attachment's file name from it.
    System::String* path = nullptr;
    System::String* mimeType = nullptr;
    MailShareComposer* composer = nullptr;
};

class MessageShareComposer final : public pravik::Object, public IShareView
{
    PRAVIK_OBJECT(MessageShareComposer, pravik::Object)
public:
    void Ctor() {}
    // This composer has no image, attachment or load to wait for, so it is ready from the start,
    // even with no body or recipients set.
    bool IsReadyToShowView() override { return true; }

    System::String* get_Body() const { return Body; }
    void set_Body(System::String* value) { Body = value; }
    pravik::Array<System::String*>* get_ToRecipients() const { return ToRecipients; }
    void set_ToRecipients(pravik::Array<System::String*>* value) { ToRecipients = value; }

    System::String* Body = nullptr;
    pravik::Array<System::String*>* ToRecipients = nullptr;
};

// Left open for derivation: the option accessors are virtual so that SocialShareSheet can fix the
// list, while the other properties behave alike in both sheets.
class ShareSheet : public pravik::Object, public IShareView
{
    PRAVIK_OBJECT(ShareSheet, pravik::Object)
public:
    using Options = pravik::Array<int32_t>;

    void Ctor() {}
    bool IsReadyToShowView() override { return !isBusy; }
    void AddImage(TavroEngine::Texture2D* texture);

    System::String* get_Text() const { return Text; }
    void set_Text(System::String* value) { Text = value; }
    System::String* get_URL() const { return URL; }
    void set_URL(System::String* value) { URL = value; }
    pravik::Array<uint8_t>* get_ImageData() const { return ImageData; }
    void set_ImageData(pravik::Array<uint8_t>* value) { ImageData = value; }
    virtual Options* get_ExcludedShareOptions() { return ExcludedShareOptions; }
    virtual void set_ExcludedShareOptions(Options* value) { ExcludedShareOptions = value; }

    bool isBusy = false;
    // Null on a plain sheet until the setter is called; SocialShareSheet fills it in its
    // constructor.
    Options* ExcludedShareOptions = nullptr;
    System::String* Text = nullptr;
    System::String* URL = nullptr;
    pravik::Array<uint8_t>* ImageData = nullptr;
};

// The sheet of the social services: its excluded options are fixed.
class SocialShareSheet final : public ShareSheet
{
    PRAVIK_OBJECT(SocialShareSheet, ShareSheet)
public:
    static constexpr const char* kFixedOptionsText =
        "The excluded options of a social share sheet are fixed.";

    // Ctor is not virtual and hides the base version, so it has to call ShareSheet::Ctor itself.
    void Ctor();
    Options* get_ExcludedShareOptions() override { return ExcludedShareOptions; }
    // Only a warning: the list stays.
    void set_ExcludedShareOptions(Options* value) override;
};

// The service type comes in through the constructor and has a getter but no setter, so callers
// pick a service by choosing the subclass.
class SocialShareComposer : public pravik::Object, public IShareView
{
    PRAVIK_OBJECT(SocialShareComposer, pravik::Object)
public:
    void Ctor(int32_t serviceType) { ServiceType = serviceType; }
    bool IsReadyToShowView() override { return !isBusy; }
    void AddImage(TavroEngine::Texture2D* texture);

    int32_t get_ServiceType() const { return ServiceType; }
    System::String* get_Text() const { return Text; }
    void set_Text(System::String* value) { Text = value; }
    System::String* get_URL() const { return URL; }
    void set_URL(System::String* value) { URL = value; }
    pravik::Array<uint8_t>* get_ImageData() const { return ImageData; }
    void set_ImageData(pravik::Array<uint8_t>* value) { ImageData = value; }

    bool isBusy = false;
    // The default 0 equals the value that SocialShareComposerB passes, so 0 cannot be read as "not
    // set".
    int32_t ServiceType = 0;
    System::String* Text = nullptr;
    System::String* URL = nullptr;
    pravik::Array<uint8_t>* ImageData = nullptr;
};

// The two social services' composers, told apart by class.
class SocialShareComposerA final : public SocialShareComposer
{
    PRAVIK_OBJECT(SocialShareComposerA, SocialShareComposer)
public:
    // get_ServiceType then returns 1, against 0 for SocialShareComposerB; code that tells the
    // services apart by number depends on these two values.
    void Ctor() { SocialShareComposer::Ctor(1); }
};

class SocialShareComposerB final : public SocialShareComposer
{
    PRAVIK_OBJECT(SocialShareComposerB, SocialShareComposer)
public:
    void Ctor() { SocialShareComposer::Ctor(0); }
};

// Carries a text and an image but, unlike ShareSheet and SocialShareComposer, no URL.
class AppShareComposer final : public pravik::Object, public IShareView
{
    PRAVIK_OBJECT(AppShareComposer, pravik::Object)
public:
    void Ctor() {}
    bool IsReadyToShowView() override { return !isBusy; }
    void AddImage(TavroEngine::Texture2D* texture);

    System::String* get_Text() const { return Text; }
    void set_Text(System::String* value) { Text = value; }
    pravik::Array<uint8_t>* get_ImageData() const { return ImageData; }
    // Stores the bytes as given, without the PNG encoding that AddImage does; null removes the
    // image.
    void set_ImageData(pravik::Array<uint8_t>* value) { ImageData = value; }

    bool isBusy = false;
    System::String* Text = nullptr;
    pravik::Array<uint8_t>* ImageData = nullptr;
};

} // namespace game
