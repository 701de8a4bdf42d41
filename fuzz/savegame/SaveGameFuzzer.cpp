// Reads arbitrary bytes as a save data set: every entry loaded, the tags and
// headers listed, and a typed read of each shape under the first tag. Damaged
// data may only fail with a managed exception (never a crash, never an
// allocation the bytes cannot back).
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/savegame/Vault.h"

namespace
{
template <typename F> void Guarded(F&& f)
{
    try
    {
        f();
    }
    catch (const pravik::ManagedException&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    auto* bytes = pravik::Array<uint8_t>::New(static_cast<uint32_t>(size));
    std::copy(data, data + size, bytes->Data());
    auto* settings = pravik::New<game::VaultSettings>(game::VaultLocation::Memory);
    settings->m_Password = System::String::New("p");
    auto read = [&](auto&& body)
    {
        Guarded(
            [&]
            {
                game::VaultReader* reader = game::VaultReader::Create(bytes, settings);
                pravik::TryFinally([&] { body(reader); }, [&] { reader->Dispose(); });
            });
    };
    read([](game::VaultReader* r) { r->ReadAll(); });
    read([](game::VaultReader* r) { r->GetHeaders(); });
    System::String* tag = nullptr;
    read(
        [&](game::VaultReader* r)
        {
            pravik::Array<System::String*>* tags = r->GetTags();
            if (tags->Length() > 0)
                tag = tags->Data()[0];
        });
    if (!tag)
        return 0;
    read([&](game::VaultReader* r) { r->Read<System::String*>(tag); });
    read([&](game::VaultReader* r) { r->Read<int32_t>(tag); });
    read([&](game::VaultReader* r) { r->ReadArray<int32_t>(tag); });
    read([&](game::VaultReader* r) { r->Read2DArray<int32_t>(tag); });
    read([&](game::VaultReader* r) { r->ReadDictionary<System::String*, int32_t>(tag); });
    read([&](game::VaultReader* r) { r->ReadList<double>(tag); });
    read([&](game::VaultReader* r) { r->ReadHashSet<System::String*>(tag); });
    read([&](game::VaultReader* r) { r->ReadQueue<uint8_t>(tag); });
    read([&](game::VaultReader* r) { r->ReadStack<int64_t>(tag); });
    return 0;
}
