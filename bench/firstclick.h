#pragma once

namespace velkan::bench {

// search_bench runs itself with this option and a shape (bench::ClickShape) for each
// first-click sample.
inline constexpr const char* kFirstClickSampleOption = "--first-click-sample";

// Fills a shown panel with a million rows of the shape, clicks the name header first of all,
// then again after a click on the size header, four times; prints each click's time to its
// finished paint in ms, the first first. Fails when a click's paint is not the sorted list.
int RunFirstClickSample(int shape);

} // namespace velkan::bench
