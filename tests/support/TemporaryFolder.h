#pragma once

#include <string>

// A folder of the test's own, removed with everything in it when the object
// ends. Its parent is $TMPDIR when that is an absolute path, /tmp otherwise,
// unless the test names one (another device, say).
class TemporaryFolder
{
public:
    TemporaryFolder();
    explicit TemporaryFolder(const std::string& parent);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Writes a small file with exactly these bytes (a failed test when it cannot).
void WriteTestFile(const std::string& path, const std::string& bytes);
// The file's bytes, or "<missing>" when it cannot be opened.
std::string ReadTestFile(const std::string& path);
