#pragma once

#include <algorithm>
#include <vector>

namespace velkan::bench {

// The middle of the samples (the upper one of an even count), or 0 for none.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The largest sample, or 0 for none.
inline double Worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace velkan::bench
