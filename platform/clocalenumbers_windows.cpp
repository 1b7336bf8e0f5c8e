/*
 * Parses a double with _strtod_l against a C locale created once, whatever locale the host has
 * set.
 */
#include "platform/clocalenumbers.h"

#include <cstdlib>
#include <locale.h>

namespace velkan::platform {

double ParseDoubleInCLocale(const char* text)
{
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return _strtod_l(text, nullptr, locale);
}

} // namespace velkan::platform
