#include "platform/errortexts.h"

#include <windows.h>

namespace velkan::platform {

namespace {

// The system's message, in English where it has one (as the outcome records are), without the
// line break and full stop it ends with.
std::string MessageText(DWORD code)
{
    for (const DWORD language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
        char* text = nullptr;
        const DWORD length = ::FormatMessageA(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
            language, reinterpret_cast<char*>(&text), 0, nullptr);
        if (length == 0 || text == nullptr) {
            continue;
        }
        std::string message(text, length);
        ::LocalFree(text);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                    message.back() == '.')) {
            message.pop_back();
        }
        return message;
    }
    return "Unknown error " + std::to_string(code);
}

} // namespace

std::string SystemErrorText(int error)
{
    return MessageText(static_cast<DWORD>(error));
}

// getaddrinfo's codes are the system's error numbers on Windows, and so are their texts.
std::string ResolverCodeText(int code)
{
    return MessageText(static_cast<DWORD>(code));
}

} // namespace velkan::platform
