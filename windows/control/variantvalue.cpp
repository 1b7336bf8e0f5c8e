/*
 * Converts an automation VARIANT into the core's AutomationValue. Empty, null, text, integers,
 * floating values and booleans are read directly, whether passed by value or by reference. Every
 * other type goes through the system's conversion to text. A reference to a variant is followed
 * recursively, and a null reference pointer becomes automation's null.
 */
#include "windows/control/variantvalue.h"

#include "windows/control/bstrtext.h"

#include <oleauto.h>

namespace velkan::windows {

namespace {

core::AutomationValue SystemText(const VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    // Stays automation's null when the conversion fails.
    core::AutomationValue converted = core::AutomationNull{};
    // Dates, currency and decimals read as automation writes them in the invariant locale.
    if (SUCCEEDED(VariantChangeTypeEx(&text, const_cast<VARIANT*>(&value), LOCALE_INVARIANT, 0, VT_BSTR))) {
        converted = std::u16string(BstrText(V_BSTR(&text)));
    }
    // Frees the BSTR the conversion made; the u16string copy was taken before.
    VariantClear(&text);
    return converted;
}

} // namespace

core::AutomationValue ToAutomationValue(const VARIANT& value)
{
    // A variant passed by reference is unwrapped and converted in turn, however deeply it is
    // nested.
    if (V_VT(&value) == (VT_VARIANT | VT_BYREF)) {
        return V_VARIANTREF(&value) != nullptr ? ToAutomationValue(*V_VARIANTREF(&value)) : core::AutomationNull{};
    }
    const bool byReference = (V_VT(&value) & VT_BYREF) != 0;
    // A by-reference variant with no pointer has nothing to read.
    if (byReference && V_BYREF(&value) == nullptr) {
        return core::AutomationNull{};
    }
    switch (V_VT(&value) & ~VT_BYREF) {
    case VT_EMPTY:
        return std::monostate{};
    case VT_NULL:
        return core::AutomationNull{};
    case VT_BSTR: {
        const BSTR text = byReference ? *V_BSTRREF(&value) : V_BSTR(&value);
        // Automation's null string is the empty one; a BSTR may hold zeros, which its length keeps.
        return std::u16string(BstrText(text));
    }
    case VT_I1:
        // Signed and unsigned 8- and 16-bit values, and signed 32-bit ones, all fit in int32.
        return std::int32_t{byReference ? *V_I1REF(&value) : V_I1(&value)};
    case VT_UI1:
        return std::int32_t{byReference ? *V_UI1REF(&value) : V_UI1(&value)};
    case VT_I2:
        return std::int32_t{byReference ? *V_I2REF(&value) : V_I2(&value)};
    case VT_UI2:
        return std::int32_t{byReference ? *V_UI2REF(&value) : V_UI2(&value)};
    case VT_I4:
        return std::int32_t{byReference ? *V_I4REF(&value) : V_I4(&value)};
    case VT_INT:
        return std::int32_t{byReference ? *V_INTREF(&value) : V_INT(&value)};
    // Unsigned 32-bit values go to int64 so that 4294967295 stays positive instead of wrapping to
    // -1.
    case VT_UI4:
        return std::int64_t{byReference ? *V_UI4REF(&value) : V_UI4(&value)};
    case VT_UINT:
        return std::int64_t{byReference ? *V_UINTREF(&value) : V_UINT(&value)};
    case VT_I8:
        return std::int64_t{byReference ? *V_I8REF(&value) : V_I8(&value)};
    case VT_R4:
        return double{byReference ? *V_R4REF(&value) : V_R4(&value)};
    case VT_R8:
        return double{byReference ? *V_R8REF(&value) : V_R8(&value)};
    case VT_BOOL:
        // VARIANT_TRUE is -1, but any value other than VARIANT_FALSE counts as true.
        return (byReference ? *V_BOOLREF(&value) : V_BOOL(&value)) != VARIANT_FALSE;
    default:
        // Dates, currency, decimals and any other type are left to the system's text conversion.
        return SystemText(value);
    }
}

} // namespace velkan::windows
