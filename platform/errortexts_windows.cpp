#include "platform/errortexts.h"

#include "platform/systemsockets.h"

#include <windows.h>

namespace velkan::platform {

namespace {

// The system's message in English where it has one, without the line break it ends with.
std::string MessageText(DWORD code)
{
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<char*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) {
        return "Unknown error " + std::to_string(code);
    }
    std::string message(text, length);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.')) {
        message.pop_back();
    }
    return message;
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
