#include "ArrowIcon.h"

#include <QtEndian>

#include <zlib.h>

#include <array>
#include <vector>

namespace vendorsim {

namespace {

struct Point {
    double x;
    double y;
};

// The arrow in a unit square, y downwards: a head over a shaft.
constexpr std::array<Point, 7> Arrow = {{{0.50, 0.06}, {0.88, 0.50}, {0.64, 0.50}, {0.64, 0.94},
                                          {0.36, 0.94}, {0.36, 0.50}, {0.12, 0.50}}};

bool Inside(const Point& p)
{
    bool inside = false;
    for (size_t i = 0, j = Arrow.size() - 1; i < Arrow.size(); j = i++) {
        const Point& a = Arrow[i];
        const Point& b = Arrow[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

void Chunk(QByteArray& png, const char* type, const QByteArray& data)
{
    std::array<uchar, 4> length{};
    qToBigEndian(quint32(data.size()), length.data());
    png.append(reinterpret_cast<const char*>(length.data()), 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    std::array<uchar, 4> crc{};
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))), crc.data());
    png.append(reinterpret_cast<const char*>(crc.data()), 4);
}

} // namespace

QByteArray TrackArrowPng(int size)
{
    // Each row: filter byte 0, then RGBA pixels. A pixel is outline when it is inside the arrow
    // but a neighbour a pixel away is not.
    const double pixel = 1.0 / size;
    const auto at = [&](int x, int y) { return Inside({(x + 0.5) * pixel, (y + 0.5) * pixel}); };
    QByteArray rows;
    for (int y = 0; y < size; ++y) {
        rows.append('\0');
        for (int x = 0; x < size; ++x) {
            const bool inside = at(x, y);
            const bool edge = inside && !(at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1));
            const char shade = edge ? char(0x20) : char(0xFF);
            rows.append(shade).append(shade).append(shade).append(inside ? char(0xFF) : '\0');
        }
    }
    std::vector<Bytef> packed(compressBound(uLong(rows.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()), 9);

    QByteArray header(13, '\0');
    qToBigEndian(quint32(size), header.data());
    qToBigEndian(quint32(size), header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", QByteArray(reinterpret_cast<const char*>(packed.data()), qsizetype(packedSize)));
    Chunk(png, "IEND", {});
    return png;
}

} // namespace vendorsim
