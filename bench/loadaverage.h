#pragma once

#include <cstdio>

namespace velkan::bench {

// The machine's load over the last minute (the first figure of /proc/loadavg), or -1 when it
// cannot be read: beside a timing, it tells whether the machine was shared while it was taken.
inline double LoadAverage()
{
    double load = -1;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) {
            load = -1;
        }
        std::fclose(file);
    }
    return load;
}

} // namespace velkan::bench
