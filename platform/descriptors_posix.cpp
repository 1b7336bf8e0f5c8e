/*
 * Reads the soft descriptor limit with getrlimit and counts open descriptors by listing
 * /proc/self/fd. The count is empty when that directory cannot be opened for a reason other than
 * running out of descriptors.
 */
#include "platform/descriptors.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/resource.h>

namespace velkan::platform {

std::optional<std::int64_t> DescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    // A limit above half of INT64_MAX is capped there before the cast to a signed count.
    return static_cast<std::int64_t>(std::min<rlim_t>(limit.rlim_cur, INT64_MAX / 2));
}

std::optional<std::int64_t> OpenDescriptors()
{
    DIR* directory = ::opendir("/proc/self/fd");
    if (directory == nullptr) {
        // Out of descriptors: as many open as allowed.
        return errno == EMFILE || errno == ENFILE ? std::optional<std::int64_t>(INT64_MAX)
                                                  : std::nullopt;
    }
    std::int64_t count = 0;
    while (const dirent* entry = ::readdir(directory)) {
        // Skips "." and "..", and any other name starting with a dot.
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    ::closedir(directory);
    return count - 1; // the directory's own
}

} // namespace velkan::platform
