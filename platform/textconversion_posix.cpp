/*
 * Converts text between CP949 and UTF-8 with iconv, keeping one open converter per direction on
 * each thread. ConvertUpToInvalid resets that thread's converter and feeds it the input through a
 * fixed 4096-byte buffer. Each filled buffer is appended to the output, and the loop goes on while
 * iconv stops only for lack of room.
 */
#include "platform/textconversion.h"

#include <cerrno>
#include <iconv.h>

namespace velkan::platform {

namespace {

// Opening a converter costs far more than converting a list cell's text, so each thread keeps
// one per direction.
class Converter {
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (IsOpen()) {
            iconv_close(m_handle);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as (iconv_t)-1, which is what the constructor then stores.
    [[nodiscard]] bool IsOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    [[nodiscard]] iconv_t Reset() const
    {
        // Clears any shift state a previous call left behind, so each conversion starts fresh.
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        return m_handle;
    }

private:
    iconv_t m_handle;
};

const Converter& ConverterFrom(TextEncoding from)
{
    thread_local const Converter toUtf8("UTF-8", "CP949");
    thread_local const Converter fromUtf8("CP949", "UTF-8");
    return from == TextEncoding::Cp949 ? toUtf8 : fromUtf8;
}

} // namespace

std::optional<std::size_t> ConvertUpToInvalid(std::string_view input, TextEncoding from, std::string& output)
{
    const Converter& handle = ConverterFrom(from);
    if (!handle.IsOpen()) {
        return std::nullopt;
    }
    iconv_t converter = handle.Reset();
    const std::size_t size = input.size();
    char buffer[4096];
    while (!input.empty()) {
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        // Read at once, before append can touch errno.
        const int error = errno;
        output.append(buffer, static_cast<std::size_t>(out - buffer));
        input.remove_prefix(input.size() - inLeft);
        // E2BIG only means the buffer filled, so the loop flushes it and goes on. Any other
        // failure leaves input at the bad or cut-short sequence, and its offset becomes the count
        // returned.
        if (result == static_cast<std::size_t>(-1) && error != E2BIG) {
            break;
        }
    }
    return size - input.size();
}

} // namespace velkan::platform
