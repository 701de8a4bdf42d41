#pragma once

#include <atomic>
#include <cstdint>

// Serves a request's body to the transport piece by piece. Reference counted;
// the last Release destroys it and frees it under the WebRequest label.
class UploadHandler
{
public:
    UploadHandler() = default;
    virtual ~UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

    virtual void Rewind() = 0;
    // Bytes copied; kReadBodyUnavailable when there is no body at all.
    virtual uint64_t ReadBody(void* destination, uint64_t elementSize, uint64_t elementCount) = 0;
    virtual uint64_t GetRemaining() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual float GetProgress() const = 0;
    // Connection thread: how many body bytes the transport has sent so far.
    virtual void OnBodyDataSent(uint64_t /*written*/) {}

    // The 32-bit all-ones answer of a handler without data, widened.
    static constexpr uint64_t kReadBodyUnavailable = 4294967295ull;

private:
    std::atomic<int32_t> m_ReferenceCount{1};
};

// A private copy of the body in memory (label WebRequest).
class UploadHandlerRaw : public UploadHandler
{
public:
    // Copies length bytes of source; a null source or a length of 0 gives a
    // handler without data.
    UploadHandlerRaw(const void* source, uint64_t length);
    ~UploadHandlerRaw() override;

    void Rewind() override { m_Position = 0; }
    uint64_t ReadBody(void* destination, uint64_t elementSize, uint64_t elementCount) override;
    uint64_t GetRemaining() const override { return m_Position < m_Size ? m_Size - m_Position : 0; }
    const uint8_t* GetData() const override { return m_Data; }
    uint64_t GetPosition() const override { return m_Position; }
    float GetProgress() const override { return m_Size == 0 ? 1.0f : float(m_Position) / float(m_Size); }
    uint64_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr; // null without data
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};
