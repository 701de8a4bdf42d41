#pragma once
// VaultWeb: moves save data between the device and a web service by form
// posts. Each transfer is a routine the caller runs (as a coroutine) and
// waits for; afterwards isDone is set, isError and the error texts tell how
// it went, and the response stays for loading until the next transfer.
//
// One transfer at a time: a transfer started while the last one still runs
// is refused (logged), so a routine never reads another's response. The
// requests go to the address without its "?" part (the parameters may hold
// passwords), over https, or plain http to this machine only.
#include "game/savegame/VaultReader.h"
#include "game/savegame/VaultWriter.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Texture2D;
class WebRequestForm;
class WWW;
} // namespace TavroEngine

namespace game
{

class VaultLoadedEntries;
class VaultWeb;

// The routine of a typed upload: the first step writes the data as one
// entry, posts it and yields the request; the step after the request has
// finished examines the response, sets the transfer's isDone and lets the
// writer go. States: 0 made, 1 waiting for the request, -1 running or done.
class VaultWebUploadRoutine final : public pravik::Object,
                                    public System::Collections::IEnumerator,
                                    public System::IDisposable
{
    PRAVIK_OBJECT(VaultWebUploadRoutine, pravik::Object)
public:
    // Writes the data under the tag (one of the writer's tagged writes).
    using WriteData = void (*)(VaultWriter* writer, pravik::Object* data, System::String* tag);

    void Ctor(VaultWeb* owner, pravik::Object* data, WriteData write);
    bool MoveNext() override;
    pravik::Object* get_Current() override { return m_Current; }
    // A routine cannot start over: NotSupportedException.
    void Reset() override;
    // Waiting for the request: lets the writer go; the response is never read.
    void Dispose() override;

    VaultWriter* m_Writer; // may be null
    pravik::Object* m_Data;
    int32_t m_State;
    pravik::Object* m_Current; // the request yielded
    VaultWeb* m_Owner;
    WriteData m_Write;

private:
    bool Post();
    bool Examine();
};

class VaultWeb final : public pravik::Object
{
    PRAVIK_OBJECT(VaultWeb, pravik::Object)
public:
    void Ctor(System::String* identifier);
    // The identifier's parameters override a copy of the settings.
    void Ctor(System::String* identifier, VaultSettings* settings);

    // ---- transfers ----
    pravik::Routine Upload(pravik::Array<uint8_t>* bytes);
    // As UTF-8.
    pravik::Routine Upload(System::String* text);
    // Its PNG encoding.
    pravik::Routine Upload(TavroEngine::Texture2D* texture);
    pravik::Routine Download();
    pravik::Routine Delete();
    pravik::Routine GetFilenames();

    // A value of any shape, written as one entry under the settings' tag
    // when the routine first runs.
    template <typename T> VaultWebUploadRoutine* Upload(T data)
    {
        return Typed(ToData(data), &WriteSingle<T>);
    }
    template <typename T> VaultWebUploadRoutine* UploadArray(pravik::Array<T>* data)
    {
        return Typed(data, &WriteShape<pravik::Array<T>, &VaultWriter::WriteArray<T>>);
    }
    template <typename T> VaultWebUploadRoutine* Upload2DArray(pravik::Array2D<T>* data)
    {
        return Typed(data, &WriteShape<pravik::Array2D<T>, &VaultWriter::Write2DArray<T>>);
    }
    template <typename K, typename V>
    VaultWebUploadRoutine* UploadDictionary(System::Collections::Generic::Dictionary<K, V>* data)
    {
        using D = System::Collections::Generic::Dictionary<K, V>;
        return Typed(data, &WriteShape<D, &VaultWriter::WriteDictionary<K, V>>);
    }
    template <typename T> VaultWebUploadRoutine* UploadList(System::Collections::Generic::List<T>* data)
    {
        using L = System::Collections::Generic::List<T>;
        return Typed(data, &WriteShape<L, &VaultWriter::WriteList<T>>);
    }
    template <typename T> VaultWebUploadRoutine* UploadHashSet(System::Collections::Generic::HashSet<T>* data)
    {
        using H = System::Collections::Generic::HashSet<T>;
        return Typed(data, &WriteShape<H, &VaultWriter::WriteHashSet<T>>);
    }
    template <typename T> VaultWebUploadRoutine* UploadQueue(System::Collections::Generic::Queue<T>* data)
    {
        using Q = System::Collections::Generic::Queue<T>;
        return Typed(data, &WriteShape<Q, &VaultWriter::WriteQueue<T>>);
    }
    template <typename T> VaultWebUploadRoutine* UploadStack(System::Collections::Generic::Stack<T>* data)
    {
        using S = System::Collections::Generic::Stack<T>;
        return Typed(data, &WriteShape<S, &VaultWriter::WriteStack<T>>);
    }

    // ---- the response ----
    // The bytes of the current request; NullReferenceException without one.
    pravik::Array<uint8_t>* GetData();
    // The response, logged when unfinished or empty.
    pravik::Array<uint8_t>* GetBytes();
    System::String* GetText();
    // The response text's lines: the service's file names after GetFilenames.
    pravik::Array<System::String*>* GetFilenameList();
    // A new 1 x 1 texture with the response loaded into it as an image.
    TavroEngine::Texture2D* GetTexture();
    // Stores the response as the local data set (replacing it in one step).
    void SaveResponse(System::String* identifier);
    void SaveResponse(System::String* identifier, VaultSettings* settings);
    VaultLoadedEntries* LoadAll();

    // Typed loads of a tag of the downloaded data set; each reads with a
    // copy of the transfer's settings, so what a read learns of one entry
    // (its encryption) stays with that read.
    template <typename T> T Load(System::String* tag)
    {
        return LoadWith([&](VaultReader* r) { return r->Read<T>(tag); });
    }
    template <typename T> void LoadInto(System::String* tag, T target)
    {
        LoadWith([&](VaultReader* r) { r->ReadInto<T>(tag, target); });
    }
    template <typename T> pravik::Array<T>* LoadArray(System::String* tag)
    {
        return LoadWith([&](VaultReader* r) { return r->ReadArray<T>(tag); });
    }
    template <typename T> void LoadArrayInto(System::String* tag, pravik::Array<T>* target)
    {
        LoadWith([&](VaultReader* r) { r->ReadArrayInto<T>(tag, target); });
    }
    template <typename T> pravik::Array2D<T>* Load2DArray(System::String* tag)
    {
        return LoadWith([&](VaultReader* r) { return r->Read2DArray<T>(tag); });
    }
    template <typename K, typename V>
    System::Collections::Generic::Dictionary<K, V>* LoadDictionary(System::String* tag)
    {
        return LoadWith([&](VaultReader* r) { return r->template ReadDictionary<K, V>(tag); });
    }
    template <typename T> System::Collections::Generic::List<T>* LoadList(System::String* tag)
    {
        return LoadWith([&](VaultReader* r) { return r->ReadList<T>(tag); });
    }
    template <typename T> System::Collections::Generic::HashSet<T>* LoadHashSet(System::String* tag)
    {
        return LoadWith([&](VaultReader* r) { return r->ReadHashSet<T>(tag); });
    }
    template <typename T> System::Collections::Generic::Queue<T>* LoadQueue(System::String* tag)
    {
        return LoadWith([&](VaultReader* r) { return r->ReadQueue<T>(tag); });
    }
    template <typename T> System::Collections::Generic::Stack<T>* LoadStack(System::String* tag)
    {
        return LoadWith([&](VaultReader* r) { return r->ReadStack<T>(tag); });
    }

    // ---- pieces of the transfers ----
    // Clears the error state, then sets it from the finished request: its
    // error, or one of the service's two-character codes. True on an error.
    bool HandleError(TavroEngine::WWW* finished);
    bool HandleError() { return HandleError(m_Request); }
    bool CheckResponseErrors() { return HandleError(); }
    // MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
    static System::String* HashPassword(System::String* text);
    // Logs an unfinished current request.
    void CheckRequestDone();
    // Logs a current request that brought no bytes.
    void CheckDataPresent();
    // True (logged) while the current request runs: a new transfer is refused.
    bool IsBusy();
    // The base fields, the upload mode and the bytes as the data field.
    TavroEngine::WebRequestForm* CreateUploadForm(pravik::Array<uint8_t>* bytes);
    // Starts the request of a form; null (the error state set) when the
    // address is not one a request may go to.
    TavroEngine::WWW* StartRequest(TavroEngine::WebRequestForm* form);
    // The request's address: the web address without its parameters.
    System::String* get_address();

    bool m_IsDone;
    bool m_IsError;
    System::String* m_ErrorMessage;
    System::String* m_ErrorCode;
    bool m_PasswordIsHashed;
    VaultSettings* m_Settings;
    TavroEngine::WWW* m_Request; // the last transfer's, or null

    static constexpr const char* kBusyMessage =
        "VaultWeb: a transfer is still running; wait for it before starting another or reading its response.";

private:
    enum class Mode
    {
        Upload,
        Download,
        Delete,
        List,
    };
    TavroEngine::WebRequestForm* CreateForm(Mode mode);
    pravik::Routine Transfer(Mode mode, pravik::Array<uint8_t>* bytes);
    VaultWebUploadRoutine* Typed(pravik::Object* data, VaultWebUploadRoutine::WriteData write);

    template <typename T> static pravik::Object* ToData(T value)
    {
        if constexpr (std::is_pointer_v<T>)
            return pravik::ToObject(value);
        else
            return pravik::Box(value);
    }
    template <typename T>
    static void WriteSingle(VaultWriter* writer, pravik::Object* data, System::String* tag)
    {
        if constexpr (std::is_pointer_v<T>)
            writer->Write<T>(static_cast<T>(data), tag);
        else
            writer->Write<T>(pravik::Unbox<T>(data), tag);
    }
    template <typename Data, void (VaultWriter::*Write)(Data*, System::String*)>
    static void WriteShape(VaultWriter* writer, pravik::Object* data, System::String* tag)
    {
        (writer->*Write)(static_cast<Data*>(data), tag);
    }
    template <typename Read> auto LoadWith(Read&& read) -> decltype(read(nullptr))
    {
        CheckRequestDone();
        CheckDataPresent();
        VaultReader* reader = VaultReader::Create(GetData(), m_Settings->Clone());
        using Result = decltype(read(nullptr));
        if constexpr (std::is_void_v<Result>)
        {
            pravik::TryFinally([&] { read(reader); }, [&] { reader->Dispose(); });
        }
        else
        {
            Result result{};
            pravik::TryFinally([&] { result = read(reader); }, [&] { reader->Dispose(); });
            return result;
        }
    }
};

} // namespace game
