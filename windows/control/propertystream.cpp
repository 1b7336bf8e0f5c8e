/*
 * Serialises the control's property exchange into a length-prefixed byte stream and reads it back.
 * PropertyStreamWriter keeps every Write in order, and Bytes lays them out as a count followed by
 * name and value pairs. PropertyStreamReader parses such a stream into a map, and Read then looks
 * names up in that map. Reading stops at the first short read or over-large length and keeps the
 * pairs parsed before it.
 */
#include "windows/control/propertystream.h"

#include <cstdint>

namespace velkan::windows {

namespace {

// Far beyond any property a page or form sets, and small enough that a damaged stream cannot
// make the control take gigabytes.
constexpr std::uint32_t kMostPairs = 64;
// 16 MiB per name or value; a name's length counts UTF-16 units, so its bytes may reach 32 MiB.
constexpr std::uint32_t kLongestText = 16 * 1024 * 1024;

void AppendLength(std::vector<unsigned char>& bytes, std::size_t length)
{
    // Least significant byte first: a length of 0x0102 becomes 02 01 00 00; only the low 32 bits
    // of the size are written.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<unsigned char>(length >> shift));
    }
}

HRESULT ReadExactly(IStream& stream, void* data, std::size_t size)
{
    ULONG read = 0;
    const HRESULT result = stream.Read(data, static_cast<ULONG>(size), &read);
    if (FAILED(result)) {
        return result;
    }
    // A stream that ends early still reports success, with fewer bytes read, so the count is
    // checked too.
    return read == size ? S_OK : E_FAIL;
}

HRESULT ReadLength(IStream& stream, std::uint32_t limit, std::uint32_t* length)
{
    unsigned char bytes[4];
    const HRESULT result = ReadExactly(stream, bytes, sizeof bytes);
    if (FAILED(result)) {
        return result;
    }
    *length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    // Checked before anything is allocated from the length, so a damaged length cannot request
    // more than the limit.
    return *length <= limit ? S_OK : E_FAIL;
}

} // namespace

void PropertyStreamWriter::Write(std::u16string_view name, const std::string& value)
{
    m_pairs.emplace_back(name, value);
}

std::vector<unsigned char> PropertyStreamWriter::Bytes() const
{
    std::vector<unsigned char> bytes;
    AppendLength(bytes, m_pairs.size());
    for (const auto& [name, value] : m_pairs) {
        AppendLength(bytes, name.size());
        for (const char16_t unit : name) {
            bytes.push_back(static_cast<unsigned char>(unit));
            bytes.push_back(static_cast<unsigned char>(unit >> 8));
        }
        AppendLength(bytes, value.size());
        bytes.insert(bytes.end(), value.begin(), value.end());
    }
    return bytes;
}

HRESULT PropertyStreamReader::ReadFrom(IStream& stream)
{
    std::uint32_t count = 0;
    HRESULT result = ReadLength(stream, kMostPairs, &count);
    for (std::uint32_t i = 0; i < count && SUCCEEDED(result); ++i) {
        std::uint32_t nameLength = 0;
        result = ReadLength(stream, kLongestText, &nameLength);
        // Each step runs only while all earlier ones succeeded, so the first failure skips the
        // rest of this pair and ends the loop.
        std::vector<unsigned char> nameBytes(SUCCEEDED(result) ? nameLength * 2 : 0);
        if (SUCCEEDED(result)) {
            result = ReadExactly(stream, nameBytes.data(), nameBytes.size());
        }
        std::uint32_t valueLength = 0;
        if (SUCCEEDED(result)) {
            result = ReadLength(stream, kLongestText, &valueLength);
        }
        std::string value(SUCCEEDED(result) ? valueLength : 0, '\0');
        if (SUCCEEDED(result)) {
            result = ReadExactly(stream, value.data(), value.size());
        }
        if (SUCCEEDED(result)) {
            std::u16string name(nameLength, u'\0');
            for (std::uint32_t unit = 0; unit < nameLength; ++unit) {
                // Units are stored low byte first: bytes 41 00 give the unit 0x0041.
                name[unit] = static_cast<char16_t>(nameBytes[2 * unit] | (nameBytes[2 * unit + 1] << 8));
            }
            // A name given twice keeps its last value.
            m_values.insert_or_assign(std::move(name), std::move(value));
        }
    }
    return result;
}

std::optional<std::string> PropertyStreamReader::Read(std::u16string_view name)
{
    const auto found = m_values.find(name);
    if (found == m_values.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace velkan::windows
