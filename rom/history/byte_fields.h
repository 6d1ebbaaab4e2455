/*
 * ByteWriter appends values to a growing vector and ByteReader walks a borrowed buffer with a
 * cursor, both little-endian. A value written with u16 or u32 reads back with number(2) or
 * number(4), and a text16 reads back as number(2) followed by text of that length. The reader's
 * buffer must outlive it.
 */
#pragma once

#include "rom/rom_image.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

// The fields the history's own files are made of: little-endian numbers,
// runs of bytes, and texts led by their length. A reader that runs past its
// data stops and says so (ok() false) instead of reading beyond it.
class ByteWriter {
public:
    void u8(std::uint8_t v) { m_bytes.push_back(v); }
    void u16(std::uint16_t v) { number(v, 2); }
    void u32(std::uint32_t v) { number(v, 4); }
    void u64(std::uint64_t v) { number(v, 8); }
    void bytes(std::span<const std::uint8_t> b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
    void text16(const std::string& s)
    {
        // Text over 65535 bytes is cut to that many, so the length fits its 2-byte prefix.
        const std::size_t n = std::min<std::size_t>(s.size(), 0xFFFF);
        u16(static_cast<std::uint16_t>(n));
        m_bytes.insert(m_bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    Bytes& out() { return m_bytes; }

private:
    void number(std::uint64_t v, int size)
    {
        // Least significant byte first: u16(0x1234) appends 34 12.
        for (int i = 0; i < size; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    Bytes m_bytes;
};

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_size; }
    std::uint64_t number(int size)
    {
        if (!take(static_cast<std::size_t>(size)))
            return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < size; ++i)
            v |= std::uint64_t(m_data[m_at - size + i]) << (8 * i);
        return v;
    }
    Bytes bytes(std::size_t n)
    {
        if (!take(n))
            return {};
        return Bytes(m_data + m_at - n, m_data + m_at);
    }
    std::string text(std::size_t n)
    {
        const Bytes b = bytes(n);
        return std::string(b.begin(), b.end());
    }

private:
    bool take(std::size_t n)
    {
        // m_at never exceeds m_size, so the subtraction cannot wrap. Once a read fails, m_ok stays
        // false, and every later read also fails and returns 0 or nothing.
        if (!m_ok || m_size - m_at < n) {
            m_ok = false;
            return false;
        }
        m_at += n;
        return true;
    }
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_ok = true;
};
