/*
 * Finds bundle resources by name and reads PNG sizes from the file header alone. Lookups by name
 * first check that the name is a single path component, then build a path under the bundle folder.
 * Images then pass through UIKitImageWithContentsOfFile, which takes the size from the first 24
 * bytes and decodes no pixels.
 */
#include "platform/uikit/UIKitImage.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/uikit/UIKitInfoPlist.h"

namespace
{
// An embedded NUL is refused too, because c_str() would end the path there and open a different
// file than the string names.
bool IsPlainComponent(const std::string& text)
{
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos &&
           text.find('\0') == std::string::npos;
}

bool IsRegularFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string BundleFile(const std::string& fileName)
{
    std::string path = UIKitGetBundlePath();
    // An empty bundle path gains no slash, which would otherwise point at the file system's root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + fileName;
}

// Each byte is widened before shifting, as a top byte of 0x80 or more would overflow a signed int.
// Bytes 0, 0, 1, 0 give 256.
uint32_t BigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           uint32_t(bytes[3]);
}
} // namespace

bool UIKitReadPngSize(const uint8_t* bytes, size_t length, int& width, int& height)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the first chunk: length 13, "IHDR", width, height.
    if (bytes == nullptr || length < 24 || std::memcmp(bytes, kSignature, 8) != 0 ||
        BigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = BigEndian32(bytes + 16);
    const uint32_t h = BigEndian32(bytes + 20);
    // The upper bound keeps both casts to int from going negative; width and height stay untouched
    // on failure.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

std::shared_ptr<UIKitImage> UIKitImageWithContentsOfFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    uint8_t header[24];
    const size_t read = std::fread(header, 1, sizeof(header), file);
    std::fclose(file);
    auto image = std::make_shared<UIKitImage>();
    // A file shorter than the header gives a small read count, which fails the length check before
    // unread bytes are looked at.
    if (!UIKitReadPngSize(header, read, image->width, image->height))
        return nullptr;
    image->path = path;
    return image;
}

std::shared_ptr<UIKitImage> UIKitImageNamed(const std::string& name)
{
    if (!IsPlainComponent(name))
        return nullptr;
    return UIKitImageWithContentsOfFile(BundleFile(name + ".png"));
}

std::string UIKitBundlePathForResource(const std::string& name, const std::string& type)
{
    if (!IsPlainComponent(name) || !IsPlainComponent(type))
        return std::string();
    const std::string path = BundleFile(name + "." + type);
    return IsRegularFile(path) ? path : std::string();
}

UIKitView* UIKitLoadNibFirstObject(const std::string& name)
{
    // Only the nib's presence matters; its contents are not read, and the view has an empty frame.
    if (UIKitBundlePathForResource(name, "nib").empty())
        return nullptr;
    return new UIKitView(UIKitRect{});
}

UIKitImageView::UIKitImageView(std::shared_ptr<UIKitImage> image)
    : UIKitView(UIKitRect{}), m_Image(std::move(image))
{
    // One pixel counts as one point here; a null image leaves the frame empty.
    if (m_Image != nullptr)
        SetFrame(UIKitRect{0, 0, double(m_Image->width), double(m_Image->height)});
}
