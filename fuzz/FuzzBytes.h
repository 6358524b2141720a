#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The fuzzer's input taken apart front to back: fixed-size values first, then pieces of text or
// bytes. Past the end everything reads as zero or empty, so any input gives a complete case.
class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size)
        : Data(data)
        , Left(size)
    {
    }

    template <class T>
    T Take()
    {
        // Not every byte is a bool: Flag() takes one.
        static_assert(std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool>);
        T value{};
        const size_t count = Left < sizeof(T) ? Left : sizeof(T);
        std::memcpy(&value, Data, count);
        Data += count;
        Left -= count;
        return value;
    }

    bool Flag() { return (Take<uint8_t>() & 1) != 0; }

    // Up to the next occurrence of separator (dropped), or everything left.
    QByteArray Piece(char separator)
    {
        const auto* end = static_cast<const uint8_t*>(std::memchr(Data, separator, Left));
        const size_t count = end == nullptr ? Left : size_t(end - Data);
        QByteArray piece(reinterpret_cast<const char*>(Data), qsizetype(count));
        const size_t used = end == nullptr ? count : count + 1;
        Data += used;
        Left -= used;
        return piece;
    }

    QByteArray Rest()
    {
        QByteArray rest(reinterpret_cast<const char*>(Data), qsizetype(Left));
        Data += Left;
        Left = 0;
        return rest;
    }
    bool Empty() const { return Left == 0; }

private:
    const uint8_t* Data;
    size_t Left;
};
