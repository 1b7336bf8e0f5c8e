/*
 * Parses a double with strtod_l against a C locale created once, whatever locale the host has set.
 */
#include "platform/clocalenumbers.h"

#include <cstdlib>
#include <locale.h>

namespace velkan::platform {

double ParseDoubleInCLocale(const char* text)
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtod_l(text, nullptr, locale);
}

} // namespace velkan::platform
