#pragma once

#include <cstdint>

#include "runtime/foundation/logging/Logging.h"

// A fixed array of up to 64 functions, called in registration order.
template <class Function> class CallbackArray
{
public:
    static constexpr int kMaxCallback = 64;

    // Appends; a full array logs the failure and stays unchanged.
    bool Register(Function function)
    {
        if (m_Count >= kMaxCallback)
        {
            ReportMessage("Callback registration failed. Increase kMaxCallback.", 0, "", __LINE__, 17, 0, 0,
                          nullptr);
            return false;
        }
        m_Functions[m_Count++] = function;
        return true;
    }
    // Removes the first registration of the function; true when it was there.
    bool Unregister(Function function)
    {
        for (int i = 0; i < m_Count; ++i)
        {
            if (m_Functions[i] == function)
            {
                for (int j = i + 1; j < m_Count; ++j)
                    m_Functions[j - 1] = m_Functions[j];
                --m_Count;
                return true;
            }
        }
        return false;
    }
    // Arguments are passed on as given (references stay references).
    template <class... Args> void Invoke(Args&&... args) const
    {
        for (int i = 0; i < m_Count; ++i)
            m_Functions[i](args...);
    }
    int Count() const { return m_Count; }
    Function Get(int index) const { return m_Functions[index]; }

private:
    Function m_Functions[kMaxCallback] = {};
    int m_Count = 0;
};
