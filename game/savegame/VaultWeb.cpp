/*
 * Runs save data transfers against a web service and interprets what comes back. Plain transfers
 * go through one shared coroutine that builds a form, starts the request, yields it until it is
 * done and then examines it; typed uploads do the same through a hand-written state machine that
 * also owns a writer. Both record the outcome in the owner's error fields before marking it done.
 * The request stays with the owner afterwards, and the response methods read from it, so they are
 * meant to be called once a transfer has finished.
 */
#include "game/savegame/VaultWeb.h"

#include "game/plugins/GameMetadata.h"
#include "game/savegame/Vault.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/platform/WWW.h"
#include "managed/engine/platform/WebRequestForm.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/security/Cryptography.h"
#include "platform/pravik/text/Encoding.h"

namespace game
{

namespace
{
using System::String;
using TavroEngine::WWW;

// The form's field names: the file and tag fields share their names with
// the identifier parameters, the password field with the password's second.
constexpr const char* kFileField = "webfilename";
constexpr const char* kTagField = "tag";
constexpr const char* kUserField = "username";
constexpr const char* kPasswordField = "pw";
constexpr const char* kModeField = "mode";
constexpr const char* kTargetField = "target";
constexpr const char* kDataField = "data";
// Indexed by the numeric value of Mode, so the order must match that enumeration: Mode::Delete is
// 2 and picks "delete".
constexpr const char* kModeWords[] = {"upload", "download", "delete", "list"};

constexpr const char* kRequestErrorText = "VaultWeb: the request failed: ";
constexpr const char* kRequestErrorCode = "RequestFailed";
constexpr const char* kAddressErrorText =
    "VaultWeb: a transfer goes over https, or over http to this machine only; nothing was sent to ";
constexpr const char* kAddressErrorCode = "AddressRefused";
constexpr const char* kNoDataText = "VaultWeb: the response holds no data.";

// The service's answers of exactly two characters that mean a failure.
struct ServiceCode
{
    // Compared with the whole response text; the other two members then become the owner's error
    // message and error code.
    const char* code;
    const char* message;
    const char* errorCode;
};
constexpr ServiceCode kServiceCodes[] = {
    {"01", "VaultWeb: the service refused the user name or password.", "LoginFailed"},
    {"02", "VaultWeb: the service holds no such file.", "FileNotFound"},
    {"03", "VaultWeb: the service could not store the data.", "StoreFailed"},
    {"04", "VaultWeb: the service did not understand the request.", "BadRequest"},
    {"05", "VaultWeb: the service is not available.", "ServiceUnavailable"},
};

// Lets settings that were never filled in go into the form as empty fields instead of null
// references.
String* VaultWebOrEmpty(String* text)
{
    return text ? text : String::Empty();
}

// Only the text is lowered, so the prefix must be given in lower case. A text shorter than the
// prefix fails on the size check before it is indexed past its end.
bool StartsWithIgnoringCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i] != 0; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// https anywhere; plain http only to this machine, where nothing crosses a
// network.
bool MayRequest(String* address)
{
    std::string text = address->ToUtf8();
    if (StartsWithIgnoringCase(text, "https://"))
        return true;
    if (!StartsWithIgnoringCase(text, "http://"))
        return false;
    std::string rest = text.substr(7);
    for (const char* host : {"127.0.0.1", "localhost", "[::1]"})
    {
        size_t n = std::strlen(host);
        // The host name must end where the match ends, or a longer name that merely begins with it
        // would pass. With "localhost", n is 9: "localhost:8080/x" has ':' at index 9 and is
        // accepted, while "localhostile/x" has 'i' there and is refused.
        if (StartsWithIgnoringCase(rest, host) && (rest.size() == n || rest[n] == ':' || rest[n] == '/'))
            return true;
    }
    return false;
}

const pravik::ClassGetter kRoutineInterfaces[] = {&pravik::ClassOf<System::Collections::IEnumerator>,
                                                  &pravik::ClassOf<System::IDisposable>};
// The flags shared by the methods that implement the two interfaces.
constexpr uint16_t kImplementation = pravik::kMethodPublic | pravik::kMethodVirtual | pravik::kMethodFinal;
// The write function is a plain function pointer, not a managed reference, and is not listed in
// this table.
pravik::FieldInfo kRoutineFields[] = {
    PRAVIK_FIELD(VaultWebUploadRoutine, m_Writer, pravik::kFieldPrivate),
    PRAVIK_FIELD(VaultWebUploadRoutine, m_Data, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultWebUploadRoutine, m_State, pravik::kFieldPrivate),
    PRAVIK_FIELD(VaultWebUploadRoutine, m_Current, pravik::kFieldPrivate),
    PRAVIK_FIELD(VaultWebUploadRoutine, m_Owner, pravik::kFieldPublic),
};
pravik::MethodInfo kRoutineMethods[] = {
    PRAVIK_METHOD(VaultWebUploadRoutine, MoveNext, kImplementation),
    PRAVIK_METHOD(VaultWebUploadRoutine, get_Current, kImplementation | pravik::kMethodSpecialName),
    PRAVIK_METHOD(VaultWebUploadRoutine, Reset, kImplementation),
    PRAVIK_METHOD(VaultWebUploadRoutine, Dispose, kImplementation),
};
pravik::FieldInfo kWebFields[] = {
    PRAVIK_FIELD(VaultWeb, m_IsDone, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultWeb, m_IsError, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultWeb, m_ErrorMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultWeb, m_ErrorCode, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultWeb, m_PasswordIsHashed, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultWeb, m_Settings, pravik::kFieldPublic),
    PRAVIK_FIELD(VaultWeb, m_Request, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_CLASS(VaultWebUploadRoutine, {.image = kGameImage,
                                            .name = "VaultWebUploadRoutine",
                                            .flags = pravik::kTypeNotPublic | pravik::kTypeSealed,
                                            .interfaces = kRoutineInterfaces,
                                            .fields = kRoutineFields,
                                            .methods = kRoutineMethods});
PRAVIK_DEFINE_CLASS(
    VaultWeb, {.image = kGameImage, .name = "VaultWeb", .flags = pravik::kTypePublic, .fields = kWebFields});

// ---- the transfer ---------------------------------------------------------------------

void VaultWeb::Ctor(String* identifier)
{
    pravik::Object::Ctor();
    // The error texts start as empty strings, not null, so they can be read before any transfer
    // has run.
    m_ErrorMessage = String::Empty();
    m_ErrorCode = String::Empty();
    m_Settings = pravik::New<VaultSettings>(identifier);
}

void VaultWeb::Ctor(String* identifier, VaultSettings* settings)
{
    pravik::Object::Ctor();
    m_ErrorMessage = String::Empty();
    m_ErrorCode = String::Empty();
    // Works on a clone, so changing the caller's settings later does not alter this transfer. Null
    // settings raise NullReferenceException.
    m_Settings = pravik::NotNull(settings)->Clone(identifier);
}

String* VaultWeb::get_address()
{
    return pravik::NotNull(m_Settings)->m_Path.fullPath;
}

bool VaultWeb::IsBusy()
{
    // A finished request does not block a new one; it is simply replaced when the next request
    // starts.
    if (!m_Request || m_Request->get_isDone())
        return false;
    TavroEngine::Debug::LogError(pravik::Str(kBusyMessage));
    return true;
}

void VaultWeb::CheckRequestDone()
{
    // Logs without stopping the caller, and stays quiet when there is no request at all; it is
    // GetData that raises in that case.
    if (m_Request && !m_Request->get_isDone())
        TavroEngine::Debug::LogError(pravik::Str(kBusyMessage));
}

void VaultWeb::CheckDataPresent()
{
    if (GetData()->Length() == 0)
        TavroEngine::Debug::LogError(pravik::Str(kNoDataText));
}

pravik::Array<uint8_t>* VaultWeb::GetData()
{
    return pravik::NotNull(m_Request)->get_bytes();
}

TavroEngine::WebRequestForm* VaultWeb::CreateForm(Mode mode)
{
    auto* form = pravik::New<TavroEngine::WebRequestForm>();
    VaultSettings* settings = pravik::NotNull(m_Settings);
    // May be the plain password or its hash, depending on m_PasswordIsHashed, which decides below
    // whether it is hashed before sending.
    String* password = VaultWebOrEmpty(settings->m_ServerPassword);
    form->AddField(pravik::Str(kFileField), VaultWebOrEmpty(settings->m_ServerFileName));
    form->AddField(pravik::Str(kTagField), settings->get_tag());
    form->AddField(pravik::Str(kUserField), VaultWebOrEmpty(settings->m_ServerUser));
    form->AddField(pravik::Str(kPasswordField), m_PasswordIsHashed ? password : HashPassword(password));
    form->AddField(pravik::Str(kModeField), pravik::Str(kModeWords[static_cast<int>(mode)]));
    // Downloads and deletions can concern one entry or a whole file. A non-empty tag selects the
    // entry; an empty one means the file. Uploads and listings send no target.
    if (mode == Mode::Download || mode == Mode::Delete)
        form->AddField(pravik::Str(kTargetField),
                       pravik::Str(settings->get_tag()->Length() > 0 ? "tag" : "file"));
    return form;
}

TavroEngine::WebRequestForm* VaultWeb::CreateUploadForm(pravik::Array<uint8_t>* bytes)
{
    TavroEngine::WebRequestForm* form = CreateForm(Mode::Upload);
    form->AddBinaryData(pravik::Str(kDataField), pravik::NotNull(bytes));
    return form;
}

WWW* VaultWeb::StartRequest(TavroEngine::WebRequestForm* form)
{
    String* address = get_address();
    // Checked before the request object exists, so a refused address causes no traffic. The
    // refusal sets the same fields as a failed transfer, done flag included, and callers must
    // treat the null result as the end of their routine.
    if (!MayRequest(address))
    {
        // The address is named without its parameters, which never leave.
        m_IsError = true;
        m_ErrorMessage = String::Concat(pravik::Str(kAddressErrorText), address);
        m_ErrorCode = pravik::Str(kAddressErrorCode);
        m_IsDone = true;
        TavroEngine::Debug::LogError(m_ErrorMessage);
        return nullptr;
    }
    auto* request = pravik::New<WWW>(address, form);
    // From here on the response methods read this request. After a refused address the previous
    // request, if any, is still in place.
    m_Request = request;
    return request;
}

bool VaultWeb::HandleError(WWW* finished)
{
    // Cleared first, so a success does not keep the error of an earlier transfer.
    m_IsError = false;
    m_ErrorMessage = String::Empty();
    m_ErrorCode = String::Empty();
    pravik::NotNull(finished);
    // A failure of the request itself takes precedence; the response text is not looked at then.
    if (String* error = finished->get_error())
    {
        m_IsError = true;
        m_ErrorMessage = String::Concat(pravik::Str(kRequestErrorText), error);
        m_ErrorCode = pravik::Str(kRequestErrorCode);
        return true;
    }
    String* text = finished->get_text();
    // The service reports failures in the response body, so length separates codes from content.
    // "02" becomes FileNotFound, while a two-character text not in the table, such as "ok", counts
    // as an ordinary response.
    if (text->Length() != 2)
        return false;
    for (const ServiceCode& code : kServiceCodes)
    {
        if (text->EqualsUtf8(code.code))
        {
            m_IsError = true;
            m_ErrorMessage = pravik::Str(code.message);
            m_ErrorCode = pravik::Str(code.errorCode);
            return true;
        }
    }
    return false;
}

String* VaultWeb::HashPassword(String* text)
{
    // The digest is taken over the UTF-8 bytes, so the service has to hash the same encoding for
    // the two values to match.
    pravik::Array<uint8_t>* digest = System::Security::Cryptography::Cryptography::Md5(
        System::Text::Encoding::get_UTF8()->GetBytes(pravik::NotNull(text)));
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint32_t i = 0; i < digest->Length(); ++i)
    {
        // High half first, then low half: the byte 0xA7 adds 'a' and then '7'. Sixteen digest
        // bytes give 32 digits.
        hex += kDigits[digest->Data()[i] >> 4];
        hex += kDigits[digest->Data()[i] & 15];
    }
    return String::New(hex);
}

pravik::Routine VaultWeb::Transfer(Mode mode, pravik::Array<uint8_t>* bytes)
{
    // A refused start ends the routine without touching the running transfer's request or its
    // state.
    if (IsBusy())
        co_return;
    // The bytes are used for uploads only; the other modes pass null.
    WWW* request = StartRequest(mode == Mode::Upload ? CreateUploadForm(bytes) : CreateForm(mode));
    if (!request)
        co_return;
    // The engine resumes a yielded request once it is done; a caller that
    // steps the routine itself is held here until then.
    do
        co_yield request;
    while (!request->get_isDone());
    // The error fields are settled before the done flag is set, so code polling m_IsDone finds the
    // final outcome.
    HandleError(request);
    m_IsDone = true;
}

pravik::Routine VaultWeb::Upload(pravik::Array<uint8_t>* bytes)
{
    // Null is caught while the argument is evaluated, so the exception comes from this call and
    // not from a later step of the routine.
    return Transfer(Mode::Upload, pravik::NotNull(bytes));
}

pravik::Routine VaultWeb::Upload(String* text)
{
    return Transfer(Mode::Upload, System::Text::Encoding::get_UTF8()->GetBytes(pravik::NotNull(text)));
}

pravik::Routine VaultWeb::Upload(TavroEngine::Texture2D* texture)
{
    pravik::Array<uint8_t>* png = pravik::NotNull(texture)->EncodeToPNG();
    // A texture that yields no PNG is uploaded as an empty array, because CreateUploadForm raises
    // on null bytes.
    return Transfer(Mode::Upload, png ? png : pravik::Array<uint8_t>::New(0));
}

pravik::Routine VaultWeb::Download()
{
    return Transfer(Mode::Download, nullptr);
}

pravik::Routine VaultWeb::Delete()
{
    return Transfer(Mode::Delete, nullptr);
}

pravik::Routine VaultWeb::GetFilenames()
{
    return Transfer(Mode::List, nullptr);
}

VaultWebUploadRoutine* VaultWeb::Typed(pravik::Object* data, VaultWebUploadRoutine::WriteData write)
{
    // Nothing is serialised yet. The routine holds the data object itself, so changes made to a
    // collection before the first step are part of the upload.
    return pravik::New<VaultWebUploadRoutine>(this, data, write);
}

// ---- the response ---------------------------------------------------------------------

pravik::Array<uint8_t>* VaultWeb::GetBytes()
{
    // Both checks only log; the bytes are returned even when the request is unfinished or empty.
    // Without a request, the second check raises NullReferenceException.
    CheckRequestDone();
    CheckDataPresent();
    return GetData();
}

String* VaultWeb::GetText()
{
    pravik::Array<uint8_t>* bytes = GetBytes();
    return System::Text::Encoding::get_UTF8()->GetString(bytes);
}

pravik::Array<String*>* VaultWeb::GetFilenameList()
{
    // Splits at line feeds alone, so a carriage return in front of one stays part of the name.
    return GetText()->Split(u'\n');
}

TavroEngine::Texture2D* VaultWeb::GetTexture()
{
    auto* texture = pravik::New<TavroEngine::Texture2D>(1, 1);
    texture->LoadImage(GetBytes());
    return texture;
}

void VaultWeb::SaveResponse(String* identifier)
{
    // SaveRaw replaces the whole data set in one step: a failed store leaves
    // the old one whole.
    Vault::SaveRaw(GetBytes(), identifier);
}

void VaultWeb::SaveResponse(String* identifier, VaultSettings* settings)
{
    Vault::SaveRaw(GetBytes(), identifier, settings);
}

VaultLoadedEntries* VaultWeb::LoadAll()
{
    // LoadWith disposes the reader even when reading throws, and gives it a clone of the settings.
    return LoadWith([](VaultReader* reader) { return reader->ReadAll(); });
}

// ---- the typed upload's routine -------------------------------------------------------

void VaultWebUploadRoutine::Ctor(VaultWeb* owner, pravik::Object* data, WriteData write)
{
    pravik::Object::Ctor();
    m_Owner = owner;
    m_Data = data;
    m_Write = write;
    m_State = 0;
}

bool VaultWebUploadRoutine::MoveNext()
{
    switch (m_State)
    {
    case 0:
        // Set to -1 before the work begins, so if a step throws, the routine counts as ended and
        // later calls return false. Post and Examine put it back to 1 when there is more to wait
        // for.
        m_State = -1;
        return Post();
    case 1:
        m_State = -1;
        return Examine();
    default:
        return false;
    }
}

bool VaultWebUploadRoutine::Post()
{
    VaultWeb* owner = pravik::NotNull(m_Owner);
    VaultSettings* settings = pravik::NotNull(owner->m_Settings);
    // Tested before the writer is created, so a refused upload has nothing to release.
    if (owner->IsBusy())
        return false;
    m_Writer = VaultWriter::Create(settings);
    WWW* request = nullptr;
    try
    {
        // The write function was chosen by the typed Upload method and knows the data's real
        // shape; here the data is just an object.
        m_Write(m_Writer, m_Data, settings->get_tag());
        // The entry must be saved before GetStoredBytes is called, as those bytes are what the
        // form carries.
        m_Writer->Save(true);
        TavroEngine::WebRequestForm* form = owner->CreateUploadForm(m_Writer->GetStoredBytes());
        request = owner->StartRequest(form);
    }
    catch (...)
    {
        // The state is already -1, so neither MoveNext nor Dispose would release the writer later;
        // it has to happen here before the exception goes on.
        m_Writer->Dispose();
        m_Writer = nullptr;
        throw;
    }
    // The address was refused and StartRequest has already recorded the error and the done flag,
    // so only the writer remains to be released.
    if (!request)
    {
        m_Writer->Dispose();
        m_Writer = nullptr;
        return false;
    }
    // Current exposes the request to whoever runs the routine, and Examine takes it back from
    // there.
    m_Current = request;
    m_State = 1;
    return true;
}

bool VaultWebUploadRoutine::Examine()
{
    // The cast holds because state 1 is entered only after Post has stored a request in m_Current.
    auto* request = static_cast<WWW*>(m_Current);
    // Only a finished request is examined: until then the routine waits on.
    if (!request->get_isDone())
    {
        // MoveNext had set -1; without restoring 1, the next step would end the routine with the
        // response unread.
        m_State = 1;
        return true;
    }
    pravik::TryFinally(
        [&]
        {
            // Uses the request this routine started, not whatever the owner currently holds. If
            // this call throws, the done flag stays unset, but the writer is still released below.
            m_Owner->HandleError(request);
            m_Owner->m_IsDone = true;
        },
        [&]
        {
            if (m_Writer)
                m_Writer->Dispose();
            m_Writer = nullptr;
        });
    return false;
}

void VaultWebUploadRoutine::Reset()
{
    pravik::Throw(pravik::NewException<System::NotSupportedException>());
}

void VaultWebUploadRoutine::Dispose()
{
    // Remembered before being overwritten, since only a routine waiting on its request still has a
    // writer to let go. With -1 stored, later MoveNext calls return false. The request itself is
    // not stopped, so the owner stays busy until it finishes.
    int32_t noted = m_State;
    m_State = -1;
    if (noted == 1 && m_Writer)
    {
        m_Writer->Dispose();
        m_Writer = nullptr;
    }
}

} // namespace game
