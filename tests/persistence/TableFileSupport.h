#pragma once

#include "TestSupport.h"
#include "persistence/TableFile.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

/// Builds file bytes field by field, little-endian, for hand-made fixtures.
class TBytes
{
public:
    TBytes& U8(unsigned v) { return Raw(std::string(1, static_cast<char>(v))); }
    TBytes& U16(std::uint16_t v) { return Put(v); }
    TBytes& I32(std::int32_t v) { return Put(v); }
    TBytes& I64(std::int64_t v) { return Put(v); }
    TBytes& F64(double v) { return Put(v); }
    TBytes& Zeros(std::size_t n) { return Raw(std::string(n, '\0')); }
    TBytes& Raw(const std::string& bytes)
    {
        FData += bytes;
        return *this;
    }
    /// Bytes written as hex pairs separated by spaces ("00 A0 02 40").
    TBytes& Hex(const std::string& hex)
    {
        std::istringstream in(hex);
        std::string pair;
        while (in >> pair)
            FData += static_cast<char>(std::stoi(pair, nullptr, 16));
        return *this;
    }
    /// A short string: length byte, then the bytes.
    TBytes& Short(const std::string& bytes)
    {
        U8(static_cast<unsigned>(bytes.size()));
        return Raw(bytes);
    }
    [[nodiscard]] const std::string& Str() const { return FData; }
    [[nodiscard]] std::size_t Size() const { return FData.size(); }

private:
    template <typename T> TBytes& Put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        FData.append(b, sizeof(T));
        return *this;
    }
    std::string FData;
};

/// Answers every password prompt with yes.
inline bool AcceptPassword(const std::string&, const std::string&)
{
    return true;
}

/// Reads bytes that must be a table file.
inline TQelDocument ReadOk(const std::string& bytes, const std::string& name = "t.qel")
{
    auto doc = ReadTableBytes(bytes.data(), bytes.size(), name, AcceptPassword);
    if (!doc)
        throw std::logic_error("the prompt declined");
    return std::move(*doc);
}
