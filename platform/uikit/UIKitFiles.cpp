#include "platform/uikit/UIKitFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UIKitFileRead UIKitReadWholeFile(const std::string& path, size_t limit, std::string& bytes,
                                 std::string& reason)
{
    bytes.clear();
    // Opened without waiting: a pipe named by the path must not hold the
    // reader up before it is seen to be no file.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
    {
        const int error = errno;
        reason = std::string("it cannot be opened (") + std::strerror(error) + ")";
        return error == ENOENT ? UIKitFileRead::kMissing : UIKitFileRead::kRefused;
    }
    struct stat status
    {
    };
    UIKitFileRead result = UIKitFileRead::kRead;
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode))
    {
        reason = S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a file";
        result = UIKitFileRead::kRefused;
    }
    else if (uint64_t(status.st_size) > limit)
    {
        reason = "it holds more than " + std::to_string(limit) + " bytes";
        result = UIKitFileRead::kRefused;
    }
    else
    {
        // Read in pieces to the bound, whatever the size said: the file may
        // grow while it is read, and some report no size at all.
        char piece[64 * 1024];
        for (;;)
        {
            const ssize_t got = ::read(file, piece, sizeof(piece));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
            {
                reason = std::string("it cannot be read (") + std::strerror(errno) + ")";
                result = UIKitFileRead::kRefused;
                break;
            }
            if (got == 0)
                break;
            if (size_t(got) > limit - bytes.size())
            {
                reason = "it holds more than " + std::to_string(limit) + " bytes";
                result = UIKitFileRead::kRefused;
                break;
            }
            bytes.append(piece, size_t(got));
        }
    }
    ::close(file);
    if (result != UIKitFileRead::kRead)
        bytes.clear();
    return result;
}
