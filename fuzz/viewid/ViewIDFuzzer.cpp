// Any bytes as a message's view IDs and as a delta state read against a
// previous state made of the same bytes: reads stop at the end, never past it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netkit/BitStream.h"
#include "runtime/network/multiplayer/NetworkViewID.h"
#include "runtime/network/multiplayer/StatePacker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        netkit::BitStream stream(data, size);
        NetworkViewID id;
        // A failed read is the loop's only normal exit, so ReadViewID has to return false once the
        // bits run out.
        while (ReadViewID(id, stream))
        {
            netkit::BitStream again;
            // An ID that cannot be written is skipped; one that was written must read back equal,
            // or the trap ends the run.
            if (WriteViewID(id, again))
            {
                NetworkViewID back;
                if (!ReadViewID(back, again) || back != id)
                    __builtin_trap();
            }
        }
    }
    // A new stream starts again at the first bit, since the loop above used up its own.
    netkit::BitStream stream(data, size);
    std::vector<uint8_t> state;
    // Half the input, rounded down, is the previous state: 9 bytes give a length of 4.
    StatePacker packer(stream, &state, data, int32_t(size / 2), true);
    // The cap of four rounds bounds the work on long inputs.
    for (int round = 0; round < 4 && stream.GetNumberOfUnreadBits() > 0; ++round)
    {
        bool flag = false;
        char letter = 0;
        int16_t small = 0;
        int32_t number = 0;
        float scalar = 0;
        Vector3f position;
        Quaternionf rotation;
        NetworkViewID view;
        std::string name;
        packer.Serialize(flag);
        packer.Serialize(letter);
        packer.Serialize(small);
        packer.Serialize(number);
        packer.Serialize(scalar, 0.0001f);
        packer.Serialize(position, 0.00001f);
        packer.Serialize(rotation, 0.0001f);
        packer.Serialize(view);
        packer.Serialize(name);
    }
    netkit::BitStream plain(data, size);
    StatePacker plainPacker(plain, true);
    uint8_t block[16];
    // The block is requested even when the input holds fewer than 16 bytes.
    plainPacker.Serialize(block, int32_t(sizeof block));
    return 0;
}
