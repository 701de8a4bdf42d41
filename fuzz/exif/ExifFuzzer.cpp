// Reads arbitrary bytes as a photo: the segments, the EXIF directories and
// the thumbnail; what reads is saved to memory and read again. Damaged data
// may only fail with a managed exception (never a crash, never a read past
// a segment, never a loop).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/QuietManagedEngine.h"
#include "game/plugins/photo_metadata/ExifDocument.h"
#include "platform/pravik/Exception.h"

namespace
{
game::ExifDocument* ReadOf(pravik::Array<uint8_t>* bytes)
{
    return game::ExifDocument::Read(pravik::New<System::IO::MemoryStream>(bytes, false));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = StartQuietManagedEngine();
    if (!started)
        std::abort();
    auto* bytes = pravik::Array<uint8_t>::New(static_cast<uint32_t>(size));
    if (size != 0)
        std::memcpy(bytes->Data(), data, size);
    try
    {
        game::ExifDocument* document = ReadOf(bytes);
        if (document == nullptr || document->properties->get_Count() == 0)
            return 0;
        document->BuildExifSegment(true);
        ReadOf(document->jpeg->ToBytes());
    }
    catch (const pravik::ManagedException&)
    {
    }
    return 0;
}
