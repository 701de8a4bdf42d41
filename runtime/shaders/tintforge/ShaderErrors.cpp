/*
 * Keeps the diagnostics of a shader in one ordered set, whose order both drops repeats and puts
 * errors in front, so that HasErrors needs to look at the first entry only.
 */
#include "runtime/shaders/tintforge/ShaderErrors.h"

bool ShaderErrors::EntryOrder::operator()(const Entry& a, const Entry& b) const
{
    if (a.warning != b.warning)
        return !a.warning;
    if (int c = a.file.compare(b.file); c != 0)
        return c < 0;
    if (a.line != b.line)
        return a.line < b.line;
    if (a.platform != b.platform)
        return a.platform < b.platform;
    return a.message.compare(b.message) < 0;
}

void ShaderErrors::AddError(const char* message, int32_t line, bool warning, bool keep)
{
    Entry entry;
    entry.message = message;
    entry.line = line;
    entry.warning = warning;
    entry.keep = keep;
    // The insert does nothing when an equal entry is there, so the first one's keep flag stands
    // even if this call passes another.
    m_Entries.insert(std::move(entry));
}

void ShaderErrors::RemoveNonKept()
{
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
        it = it->keep ? std::next(it) : m_Entries.erase(it);
}

bool ShaderErrors::HasErrors() const
{
    // Errors sort first.
    return !m_Entries.empty() && !m_Entries.begin()->warning;
}
