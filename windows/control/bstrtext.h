#pragma once

// Automation strings to and from the UTF-16 text the control's core keeps. A BSTR carries its
// length, so zeros inside it survive both ways; a null BSTR is the empty string.

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

namespace velkan::windows {

inline std::u16string_view BstrText(BSTR text)
{
    return {reinterpret_cast<const char16_t*>(text), text != nullptr ? SysStringLen(text) : 0};
}

// Null when memory runs out.
inline BSTR NewBstr(std::u16string_view text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

} // namespace velkan::windows
