/*
 * Turns the control's identifier fields into a Windows GUID, and into its braced text through that
 * GUID.
 */
#include "windows/control/guidfacts.h"

#include <objbase.h>

#include <cstring>

namespace velkan::windows {

GUID ToGuid(const facts::GuidFields& fields)
{
    GUID guid{fields.data1, fields.data2, fields.data3, {}};
    std::memcpy(guid.Data4, fields.data4, sizeof guid.Data4);
    return guid;
}

std::wstring GuidText(const facts::GuidFields& fields)
{
    // Holds the 38 characters of braced text plus the terminating null.
    wchar_t text[39];
    StringFromGUID2(ToGuid(fields), text, static_cast<int>(std::size(text)));
    return text;
}

} // namespace velkan::windows
