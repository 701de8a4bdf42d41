// Reads arbitrary bytes as a level file and draws its board: the read must
// succeed or raise JsonTextException, and the picture must be refused with a
// fault or hold exactly (columns + 2) x (rows + 2) pixels, never crash or
// write past them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/board/FieldPicture.h"
#include "game/data/LevelLayout.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/json/JsonText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* args[] = {""};
    pravik_set_commandline_arguments(1, args);
    pravik_init("PRAVIK Root Domain");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try
    {
        auto* level = pravik::JsonText::Deserialize<game::LevelLayout*>(text, "level");
        game::FieldPicture picture;
        std::string fault;
        if (!game::FieldPicture::Paint(level, picture, fault))
        {
            if (fault.empty())
                std::abort();
            return 0;
        }
        if (picture.pixels.size() != size_t(picture.columns + 2) * size_t(picture.rows + 2) ||
            picture.columns > game::FieldPicture::kLargestSide ||
            picture.rows > game::FieldPicture::kLargestSide)
            std::abort();
    }
    catch (const pravik::ManagedException& failure)
    {
        if (failure.As<pravik::JsonTextException>() == nullptr)
            std::abort();
    }
    return 0;
}
