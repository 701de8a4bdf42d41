// Drives a request record with an arbitrary sequence of the shell's callbacks
// (statuses, responses with header text, data chunks with announced lengths,
// completion, upload progress): the record, its handlers and the header map
// must take any order and any values without crashing or growing without
// bound, and the data must be exactly the chunks delivered while not
// redirected or done.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/network/web/DownloadHandler.h"
#include "runtime/network/web/HeaderMap.h"
#include "runtime/network/web/StreamedBundleRegistry.h"
#include "runtime/network/web/UploadHandler.h"
#include "runtime/network/web/WebRequestRecord.h"

namespace
{
// Decodes the fuzz input front to back. Reads past the end give zeros or empty text instead of
// failing, so callers need no length checks. m_At never passes m_Size, which keeps the
// subtractions in Text from wrapping.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Empty() const { return m_At >= m_Size; }
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    // Big-endian; missing bytes become low zeros, so a lone remaining 1 gives 1 << 56.
    uint64_t Value()
    {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = (value << 8) | Byte();
        return value;
    }
    // One length byte, then at most that many bytes: a length of 200 with 3 bytes left gives those
    // 3. The text may contain zero bytes, which end it early where it is passed on through
    // c_str().
    std::string Text()
    {
        size_t length = Byte();
        size_t count = length < m_Size - m_At ? length : m_Size - m_At;
        std::string text(reinterpret_cast<const char*>(m_Data + m_At), count);
        m_At += count;
        return text;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// The statuses whose body data the check expects to be dropped. 304 is not among them, so its data
// counts.
bool IsFollowedRedirect(int64_t status)
{
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 305 || status == 307;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Announced lengths are arbitrary 64-bit values, so the reservation is limited to 65536.
    DownloadHandlerBuffer::SetReservationLimit(1 << 16);
    StatusHelper status;
    HeaderMap headers;
    WebResponseTarget target{&status, &headers, nullptr};
    auto* download = new DownloadHandlerBuffer();
    auto* upload = new UploadHandlerRaw("body", 4);
    std::string expected;
    {
        // The inner scope ends the record before the handlers are released, while status and
        // headers, which it reaches through target, outlive it.
        WebRequestRecord record;
        record.Bind(upload, download, &target, true);
        Input input(data, size);
        bool done = false;
        // Every pass consumes at least the selector byte, so the loop ends.
        while (!input.Empty())
        {
            switch (input.Byte() % 5)
            {
            case 0:
            {
                int32_t code = int32_t(input.Value());
                std::string text = input.Text();
                TavroWWWSetStatus(&record, code, text.c_str());
                GetWebRequestErrorCode(code);
                break;
            }
            case 1:
            {
                // Wrapping to 0 to 999 keeps the redirect statuses within easy reach: 1301 becomes
                // 301.
                int64_t code = int64_t(input.Value() % 1000);
                uint64_t announced = input.Value();
                std::string text = input.Text();
                TavroWWWReceivedResponse(&record, code, announced, text.c_str());
                break;
            }
            case 2:
            {
                std::string chunk = input.Text();
                uint64_t announced = input.Value();
                // Judged before the callback, by the status in force when the chunk arrives. Once
                // done is set it stays set, so later chunks never count, whatever responses
                // follow.
                if (!done && !IsFollowedRedirect(status.GetStatusCode()))
                    expected += chunk;
                TavroWWWReceivedData(&record, reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(),
                                     announced);
                break;
            }
            case 3:
                TavroWWWRequestDone(&record);
                done = true;
                break;
            default:
                TavroWWWSentBodyData(&record, input.Value(), input.Value());
                break;
            }
        }
        // Sizes are compared first, so memcmp stays within both buffers, and it is skipped when
        // nothing was expected.
        if (download->GetSize() != expected.size() ||
            (!expected.empty() && std::memcmp(download->GetData(), expected.data(), expected.size()) != 0))
            std::abort();
        float progress = download->GetProgress();
        // The negated comparison also catches NaN, which progress < 0 would let through.
        if (!(progress >= 0.0f) || (download->IsDone() && progress != 1.0f))
            std::abort();
        bool decided = false;
        // The verdict is not checked; the call only has to cope with whatever bytes were
        // collected, finished or not.
        TestArchiveSignature(download->GetData(), download->GetSize(), done, decided);
        headers.BuildHeaderString();
    }
    upload->Release();
    download->Release();
    return 0;
}
