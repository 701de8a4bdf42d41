#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

// Receives a response body. Reference counted like UploadHandler. The
// connection thread calls ReceiveData, ReceiveContentLength and
// CompleteContent; the main thread reads (the request guards the two, see
// iPhoneWWW).
class DownloadHandler
{
public:
    DownloadHandler() = default;
    virtual ~DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

    // Bytes accepted.
    virtual uint64_t ReceiveData(const uint8_t* data, uint64_t length) = 0;
    // The body length the response announced.
    virtual void ReceiveContentLength(uint64_t length) = 0;
    virtual void CompleteContent() { m_Done.store(true, std::memory_order_seq_cst); }
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetContentLength() const = 0;
    virtual uint64_t GetSize() const = 0;
    virtual float GetProgress() const = 0;
    // The transfer was aborted.
    virtual void OnAbort() {}

    bool IsDone() const { return m_Done.load(std::memory_order_seq_cst); }

private:
    std::atomic<bool> m_Done{false};
    std::atomic<int32_t> m_ReferenceCount{1};
};

// Collects the body in a growing array (label WebRequest). An announced length
// is reserved up to a limit (a server may announce anything); progress reads
// against the larger of the announced length and the array's capacity.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    DownloadHandlerBuffer();

    uint64_t ReceiveData(const uint8_t* data, uint64_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    const uint8_t* GetData() const override { return m_Body.data(); }
    uint64_t GetContentLength() const override { return m_Body.capacity(); }
    uint64_t GetSize() const override { return m_Body.size(); }
    float GetProgress() const override;

    // The most an announced length reserves ahead; 16 MiB unless set.
    static void SetReservationLimit(uint64_t bytes);
    static uint64_t GetReservationLimit();

protected:
    uint64_t GetAnnouncedLength() const { return m_Announced; }

private:
    dynamic_array<uint8_t> m_Body;
    uint64_t m_Announced = 0; // the largest length announced
};
