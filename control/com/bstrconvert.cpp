/*
 * Converts between UTF-8 and component-layer UTF-16 strings by forwarding to the core converters.
 */
#include "velkanfilesearch/bstrconvert.h"

#include "control/core/automationstrings.h"

namespace velkan::com {

std::string ToUtf8(std::u16string_view text)
{
    return core::Utf16ToUtf8(text);
}

Bstr FromUtf8(std::string_view text)
{
    return core::Utf8ToUtf16(text);
}

} // namespace velkan::com
