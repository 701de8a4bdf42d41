/*
 * Builds photo files in memory for tests: an Exif payload laid out byte by byte from a list of
 * entries, and a JPEG of repeatable noise that can carry it. The Entries methods encode values in
 * a chosen byte order, BuildExifPayload places them and fills in the offsets, and EncodeJpeg takes
 * the result as its APP1 block. FullLayout supplies a richly filled layout to start from. The byte
 * order given to Entries has to match the layout's bigEndian, because values are encoded as soon
 * as an entry is made.
 */
#include "tests/game/support/PhotoFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>

namespace photo_fixtures
{

namespace
{
// Overwrites bytes in place and never grows the buffer, so at + size must lie within it. The value
// 0x0112 in two bytes becomes 01 12 when big and 12 01 otherwise.
void Put(Bytes& out, size_t at, uint64_t v, int size, bool big)
{
    for (int i = 0; i < size; ++i)
    {
        int shift = big ? 8 * (size - 1 - i) : 8 * i;
        out[at + i] = static_cast<uint8_t>(v >> shift);
    }
}

Bytes Number(uint64_t v, int size, bool big)
{
    Bytes b(static_cast<size_t>(size));
    Put(b, 0, v, size, big);
    return b;
}

// Counts the bytes that don't fit the four-byte value field of an entry. The maker note (37500) is
// left out because BuildExifPayload places it separately, after its gap.
size_t AreaSize(const std::vector<Entry>& entries)
{
    size_t n = 0;
    for (const Entry& e : entries)
        if (e.data.size() > 4 && e.tag != 37500)
            n += e.data.size();
    return n;
}
} // namespace

Entry Entries::Short(uint16_t tag, uint16_t v) const
{
    Bytes b = Number(v, 2, m_Big);
    // Padding goes behind the value in either byte order, since TIFF left-justifies short values:
    // 6 gives 00 06 00 00 when big and 06 00 00 00 when little.
    b.resize(4, 0);
    return {tag, 3, 1, b};
}

Entry Entries::Shorts(uint16_t tag, const std::vector<uint16_t>& v) const
{
    Bytes b;
    for (uint16_t x : v)
    {
        Bytes n = Number(x, 2, m_Big);
        b.insert(b.end(), n.begin(), n.end());
    }
    // The count is of values, not bytes: four shorts give count 4 with 8 bytes of data, which then
    // go outside the entry.
    uint32_t count = static_cast<uint32_t>(v.size());
    if (b.size() < 4)
        b.resize(4, 0);
    return {tag, 3, count, b};
}

Entry Entries::Long(uint16_t tag, uint32_t v) const
{
    return {tag, 4, 1, Number(v, 4, m_Big)};
}

Entry Entries::Rational(uint16_t tag, uint32_t num, uint32_t den) const
{
    return Rationals(tag, {{num, den}});
}

Entry Entries::Rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& v) const
{
    // Each pair takes eight bytes, numerator first, so even a single rational is stored outside
    // its entry.
    Bytes b;
    for (auto [num, den] : v)
    {
        Bytes n = Number(num, 4, m_Big), d = Number(den, 4, m_Big);
        b.insert(b.end(), n.begin(), n.end());
        b.insert(b.end(), d.begin(), d.end());
    }
    return {tag, 5, static_cast<uint32_t>(v.size()), b};
}

Entry Entries::Ascii(uint16_t tag, const std::string& text) const
{
    Bytes b(text.begin(), text.end());
    b.push_back(0);
    // The count includes the terminating zero but not the padding: "N" has count 2 and data 4E 00
    // 00 00, while "R98" has count 4 and fills the field exactly.
    uint32_t count = static_cast<uint32_t>(b.size());
    if (b.size() < 4)
        b.resize(4, 0);
    return {tag, 2, count, b};
}

// Takes the bytes as they are, so multi-byte values must already be in the layout's byte order,
// and the count is the caller's to get right.
Entry Entries::Raw(uint16_t tag, uint16_t type, uint32_t count, Bytes data) const
{
    if (data.size() < 4)
        data.resize(4, 0);
    return {tag, type, count, data};
}

// Works in two passes: first every directory gets its final entries, size and offset, then the
// bytes are written. Offsets can point forward because all positions are known before anything is
// written.
Bytes BuildExifPayload(const ExifLayout& layout)
{
    const bool big = layout.bigEndian;
    Entries make(big);
    std::vector<Entry> dirs[5] = {layout.ifd0, layout.exif, layout.gps, layout.interop, layout.ifd1};
    if (!layout.makerNote.empty())
        dirs[1].push_back({37500, 7, static_cast<uint32_t>(layout.makerNote.size()), layout.makerNote});
    bool hasIfd1 = !dirs[4].empty() || !layout.thumbnail.empty();
    // The pointer entries go in with value 0 now, because they add to the directory sizes; pointTo
    // fills in the real offsets later.
    if (!dirs[1].empty())
        dirs[0].push_back(make.Long(34665, 0));
    if (!dirs[2].empty())
        dirs[0].push_back(make.Long(34853, 0));
    if (!dirs[3].empty())
        dirs[1].push_back(make.Long(40965, 0));
    if (!layout.thumbnail.empty())
    {
        dirs[4].push_back(make.Long(513, 0));
        dirs[4].push_back(make.Long(514, static_cast<uint32_t>(layout.thumbnail.size())));
    }
    // TIFF wants entries in ascending tag order, and the ones pushed above sit at the end. Entries
    // sharing a tag keep the order they were given in.
    for (auto& d : dirs)
        std::stable_sort(d.begin(), d.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });

    size_t sizes[5], offsets[5];
    // The first directory follows the eight-byte TIFF header.
    size_t at = 8;
    for (int g = 0; g < 5; ++g)
    {
        // IFD0 is present even when empty. A directory takes 2 bytes of count, 12 per entry, 4 for
        // the next-directory offset, then its outside values: two entries that fit inline make 30
        // bytes, so the next directory starts at 38.
        bool present = g == 0 || (g == 4 ? hasIfd1 : !dirs[g].empty());
        sizes[g] = present ? 2 + 12 * dirs[g].size() + 4 + AreaSize(dirs[g]) : 0;
        if (g == 1 && !layout.makerNote.empty())
            sizes[g] += layout.makerNoteGap + layout.makerNote.size();
        offsets[g] = at;
        at += sizes[g];
    }
    size_t thumbOffset = at;
    // Replaces four bytes with four bytes, so the sizes computed above still hold; a tag that
    // isn't there is simply passed over.
    auto pointTo = [&](int g, uint16_t tag, uint32_t value)
    {
        for (Entry& e : dirs[g])
            if (e.tag == tag)
                e.data = Number(value, 4, big);
    };
    pointTo(0, 34665, static_cast<uint32_t>(offsets[1]));
    pointTo(0, 34853, static_cast<uint32_t>(offsets[2]));
    pointTo(1, 40965, static_cast<uint32_t>(offsets[3]));
    pointTo(4, 513, static_cast<uint32_t>(thumbOffset));

    Bytes tiff(thumbOffset + layout.thumbnail.size(), 0);
    tiff[0] = tiff[1] = big ? 'M' : 'I';
    // The header is the byte-order mark, the TIFF number 42 and the offset of IFD0, which is the 8
    // chosen above.
    Put(tiff, 2, 42, 2, big);
    Put(tiff, 4, 8, 4, big);
    for (int g = 0; g < 5; ++g)
    {
        if (sizes[g] == 0)
            continue;
        size_t p = offsets[g];
        const std::vector<Entry>& entries = dirs[g];
        Put(tiff, p, entries.size(), 2, big);
        // Outside values start right behind the next-directory offset, and area moves on as each
        // is copied, in entry order.
        size_t area = p + 2 + 12 * entries.size() + 4;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const Entry& e = entries[i];
            size_t f = p + 2 + 12 * i;
            Put(tiff, f, e.tag, 2, big);
            Put(tiff, f + 2, e.type, 2, big);
            Put(tiff, f + 4, e.count, 4, big);
            if (e.data.size() <= 4)
            {
                std::copy(e.data.begin(), e.data.end(), tiff.begin() + static_cast<long>(f + 8));
            }
            else if (e.tag != 37500)
            {
                Put(tiff, f + 8, area, 4, big);
                std::copy(e.data.begin(), e.data.end(), tiff.begin() + static_cast<long>(area));
                area += e.data.size();
            }
        }
        if (g == 1 && !layout.makerNote.empty())
        {
            // The note comes after all other values of the Exif directory; the gap in front of it
            // stays zero from the buffer's initial fill.
            size_t note = area + layout.makerNoteGap;
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].tag == 37500)
                    Put(tiff, p + 2 + 12 * i + 8, note, 4, big);
            std::copy(layout.makerNote.begin(), layout.makerNote.end(),
                      tiff.begin() + static_cast<long>(note));
        }
        // Only IFD0 links onward, to IFD1; the other directories are reached through pointer
        // entries and end with 0.
        size_t next = g == 0 && hasIfd1 ? offsets[4] : 0;
        Put(tiff, p + 2 + 12 * entries.size(), next, 4, big);
    }
    std::copy(layout.thumbnail.begin(), layout.thumbnail.end(),
              tiff.begin() + static_cast<long>(thumbOffset));
    // The Exif signature is put in front last, because offsets inside the block count from the
    // TIFF header, not from the payload's start.
    Bytes payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return payload;
}

Bytes EncodeJpeg(const JpegOptions& options)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself; it belongs to the caller, hence the
    // free after the bytes are copied out.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(options.width);
    cinfo.image_height = static_cast<JDIMENSION>(options.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Set after jpeg_set_defaults, which would otherwise overwrite these fields.
    cinfo.write_JFIF_header = options.jfif ? TRUE : FALSE;
    cinfo.restart_in_rows = options.restartInterval;
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts extra markers only between starting the compression and the first scanline.
    // The block therefore follows the JFIF header, or the start-of-image marker when there is
    // none.
    if (options.app1 != nullptr)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, options.app1->data(),
                          static_cast<unsigned>(options.app1->size()));
    std::vector<uint8_t> row(static_cast<size_t>(options.width) * 3);
    // Unsigned arithmetic wraps, so a given seed and size yield the same pixels on each run. The
    // top byte is used because the low bits of such a generator repeat after short cycles.
    uint32_t state = options.seed * 2654435761u + 1;
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height)
    {
        for (uint8_t& b : row)
        {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// Leaves out the directory pointers, the thumbnail's offset and length, and the maker note entry,
// as BuildExifPayload adds those itself.
ExifLayout FullLayout(bool big, const Bytes& thumbnail)
{
    Entries m(big);
    ExifLayout l;
    l.bigEndian = big;
    l.ifd0 = {m.Ascii(270, "A test picture of noise"),
              m.Ascii(271, "Tavro"),
              m.Ascii(272, "Fixture Camera 3"),
              m.Short(274, 6),
              m.Rational(282, 72, 1),
              m.Rational(283, 72, 1),
              m.Short(296, 2),
              m.Ascii(305, "fixture writer 1.0"),
              m.Ascii(306, "2024:05:06 07:08:09"),
              m.Ascii(315, "The tests"),
              m.Short(531, 1),
              m.Ascii(33432, "none")};
    // A user comment starts with an eight-byte character code and has no terminator, so the count
    // here is 8 + 24 = 32.
    Bytes comment = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
    for (char c : std::string("a comment of the fixture"))
        comment.push_back(static_cast<uint8_t>(c));
    // The signed rational -1/3, in two's complement: FF FF FF FF 00 00 00 03 when big.
    Bytes srational = Number(static_cast<uint32_t>(-1), 4, big);
    Bytes three = Number(3, 4, big);
    srational.insert(srational.end(), three.begin(), three.end());
    l.exif = {m.Rational(33434, 1, 125),
              m.Rational(33437, 28, 10),
              m.Short(34850, 2),
              m.Short(34855, 200),
              m.Raw(36864, 7, 4, {'0', '2', '3', '1'}),
              m.Ascii(36867, "2024:05:06 07:08:09"),
              m.Ascii(36868, "2024:05:06 07:08:10"),
              m.Raw(37121, 7, 4, {1, 2, 3, 0}),
              m.Raw(37377, 10, 1, Bytes(srational)),
              m.Rational(37378, 297, 100),
              m.Raw(37380, 10, 1, srational),
              m.Rational(37381, 297, 100),
              m.Short(37383, 5),
              m.Short(37384, 0),
              m.Short(37385, 16),
              m.Rational(37386, 43, 10),
              m.Shorts(37396, {100, 80, 40, 30}),
              m.Raw(37510, 7, static_cast<uint32_t>(comment.size()), comment),
              m.Ascii(37520, "42"),
              m.Raw(40960, 7, 4, {'0', '1', '0', '0'}),
              m.Short(40961, 1),
              m.Long(40962, 4032),
              m.Long(40963, 3024),
              m.Short(41488, 2),
              m.Short(41495, 2),
              m.Raw(41728, 7, 1, {3}),
              m.Raw(41729, 7, 1, {1}),
              m.Short(41985, 0),
              m.Short(41986, 0),
              m.Short(41987, 0),
              m.Rational(41988, 1, 1),
              m.Short(41989, 28),
              m.Short(41990, 0),
              m.Short(41992, 0),
              m.Short(41993, 0),
              m.Short(41994, 0),
              m.Short(41996, 0),
              m.Ascii(42016, "0123456789abcdef0123456789abcdef")};
    // Positions are degrees, minutes and seconds as three rationals, with hundredths in the last:
    // 1234/100 is 12.34 seconds, giving 51° 30' 12.34" N.
    l.gps = {m.Raw(0, 1, 4, {2, 2, 0, 0}),
             m.Ascii(1, "N"),
             m.Rationals(2, {{51, 1}, {30, 1}, {1234, 100}}),
             m.Ascii(3, "E"),
             m.Rationals(4, {{0, 1}, {7, 1}, {3900, 100}}),
             m.Raw(5, 1, 1, {0}),
             m.Rational(6, 4500, 100),
             m.Rationals(7, {{7, 1}, {8, 1}, {9, 1}}),
             m.Ascii(9, "A"),
             m.Ascii(10, "3"),
             m.Ascii(12, "K"),
             m.Rational(13, 0, 1),
             m.Ascii(14, "T"),
             m.Rational(15, 9000, 100),
             m.Ascii(18, "WGS-84"),
             m.Ascii(29, "2024:05:06"),
             m.Short(30, 0)};
    l.interop = {m.Ascii(1, "R98"), m.Raw(2, 7, 4, {'0', '1', '0', '0'})};
    l.ifd1 = {m.Short(259, 6), m.Rational(282, 72, 1), m.Rational(283, 72, 1), m.Short(296, 2)};
    l.thumbnail = thumbnail;
    // Values wrap at 256 (index 37 gives 259, stored as 3), yet all 200 bytes differ, so a note
    // shifted by one byte no longer matches.
    for (int i = 0; i < 200; ++i)
        l.makerNote.push_back(static_cast<uint8_t>(i * 7));
    return l;
}

// Replaces an existing file. A failed open makes the write do nothing, so the single check
// afterwards catches both cases and throws.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A file that can't be opened yields an empty result, just like an empty file; callers can't tell
// the two apart.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace photo_fixtures
