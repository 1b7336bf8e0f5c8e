#pragma once

#include <string>

namespace velkan::platform {

// The system's text for an error number ("Connection refused").
[[nodiscard]] std::string SystemErrorText(int error);
// The resolver's text for one of its own codes ("Name or service not known").
[[nodiscard]] std::string ResolverCodeText(int code);

} // namespace velkan::platform
