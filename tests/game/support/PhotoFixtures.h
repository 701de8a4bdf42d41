#pragma once
// Photos the photo-metadata tests and benchmark write themselves: a JPEG
// encoded with libjpeg-turbo, with an EXIF APP1 laid out from tables of
// directory entries (values given in the file's byte order).
#include <cstdint>
#include <string>
#include <vector>

namespace photo_fixtures
{

using Bytes = std::vector<uint8_t>;

struct Entry
{
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    Bytes data; // the value bytes in the file's order
};

class Entries
{
public:
    explicit Entries(bool bigEndian) : m_Big(bigEndian) {}
    Entry Short(uint16_t tag, uint16_t v) const;
    Entry Shorts(uint16_t tag, const std::vector<uint16_t>& v) const;
    Entry Long(uint16_t tag, uint32_t v) const;
    Entry Rational(uint16_t tag, uint32_t num, uint32_t den) const;
    Entry Rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& v) const;
    Entry Ascii(uint16_t tag, const std::string& text) const;
    Entry Raw(uint16_t tag, uint16_t type, uint32_t count, Bytes data) const;
    bool Big() const { return m_Big; }

private:
    bool m_Big;
};

struct ExifLayout
{
    bool bigEndian = false;
    std::vector<Entry> ifd0, exif, gps, interop, ifd1;
    Bytes thumbnail; // with 513/514 added to IFD1 when not empty
    // Bytes of the EXIF directory's maker note (tag 37500), placed this far
    // past the EXIF directory's other values (0: right after them).
    Bytes makerNote;
    uint32_t makerNoteGap = 0;
};

// "Exif\0\0", the TIFF header and the directories, each followed by its
// values; pointer entries (34665, 34853, 40965) are added for non-empty
// directories, entries sorted by tag.
Bytes BuildExifPayload(const ExifLayout& layout);

struct JpegOptions
{
    int width = 16;
    int height = 16;
    bool jfif = true;        // an APP0 first
    int restartInterval = 0; // in MCU rows; 0: none
    unsigned seed = 1;       // the picture's noise
    int quality = 90;
    const Bytes* app1 = nullptr; // the APP1 payload, when given
};

// A baseline JPEG of noise, encoded by libjpeg-turbo.
Bytes EncodeJpeg(const JpegOptions& options);

// A photo with a full EXIF block: camera text, dates, exposure values, GPS,
// interoperability, a maker note and a JPEG thumbnail, `big` or little-endian.
ExifLayout FullLayout(bool big, const Bytes& thumbnail);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

} // namespace photo_fixtures
