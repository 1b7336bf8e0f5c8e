#pragma once

namespace velkan::platform {

// strtod in the C locale, whatever locale the host application has set: the decimal point is
// always '.'.
[[nodiscard]] double ParseDoubleInCLocale(const char* text);

} // namespace velkan::platform
