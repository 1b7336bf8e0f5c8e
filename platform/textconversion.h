#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The system's converter between the service's code page (CP949) and UTF-8.
namespace velkan::platform {

enum class TextEncoding { Cp949, Utf8 };

// Appends to output input converted from one encoding to the other, up to the first byte
// sequence that is malformed, cut short or has no counterpart, and says how many input bytes
// that took (all of them when nothing was wrong); nothing when the system has no converter.
[[nodiscard]] std::optional<std::size_t> ConvertUpToInvalid(std::string_view input, TextEncoding from,
                                                            std::string& output);

} // namespace velkan::platform
