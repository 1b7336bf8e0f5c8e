/*
 * Writes UTF-8 bytes to the process's standard output and error handles, and converts BSTRs to
 * UTF-8 for them.
 */
#include "windows/host/consoletext.h"

#include "control/core/automationstrings.h"
#include "windows/control/bstrtext.h"

#include <windows.h>

namespace velkan::windows {

namespace {

void Write(DWORD which, std::string_view text)
{
    HANDLE handle = GetStdHandle(which);
    // WriteFile may take fewer bytes than asked, as on a pipe, so the loop resumes with the rest;
    // a missing handle, a failed write or zero bytes written ends it silently.
    while (!text.empty() && handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written == 0) {
            return;
        }
        text.remove_prefix(written);
    }
}

} // namespace

std::string Utf8(BSTR text)
{
    return core::Utf16ToUtf8(BstrText(text));
}

void WriteOut(std::string_view text)
{
    Write(STD_OUTPUT_HANDLE, text);
}

void WriteError(std::string_view text)
{
    Write(STD_ERROR_HANDLE, text);
}

} // namespace velkan::windows
