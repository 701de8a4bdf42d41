// Natives of the managed TavroEngine.Animator that need no animator: the
// name hash that state, transition and parameter names are looked up by.
#include <cstring>

#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/foundation/system/Checksums.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{

// The CRC-32 of the name's UTF-8 bytes up to its first zero byte; null
// hashes to 0, as the empty name does.
int32_t Animator_StringToHash(ScriptingStringPtr name)
{
    if (ScriptingStringIsNull(&name))
        return 0;
    EngineString text = ScriptingStringToUTF8(&name);
    uint32_t crc = CRC32Init();
    crc = CRC32Update(crc, text.c_str(), std::strlen(text.c_str()));
    return int32_t(CRC32Finalize(crc));
}

const ScriptingBindingEntry kAnimatorBindings[] = {
    {"TavroEngine.Animator::StringToHash", reinterpret_cast<const void*>(&Animator_StringToHash)},
};
} // namespace

ScriptingBindingTable GetAnimatorBindings()
{
    return {kAnimatorBindings, int(sizeof(kAnimatorBindings) / sizeof(kAnimatorBindings[0]))};
}
