// The first click on a text column in a process against later ones on the same column, each
// sample in a fresh process: what the first click pays on its own is what the panel did not
// have ready before it.

#include "bench/filledpanel.h"
#include "bench/firstclick.h"
#include "bench/headerclicktimer.h"
#include "bench/loadaverage.h"
#include "bench/samplestats.h"

#include "search/compareresults.h"
#include "ui/resultlistctrl.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

using namespace velkan;

namespace {

// The sample prints one figure for the first click plus this many, and BM_FirstClick rejects any
// other count.
constexpr int kLaterClicks = 4;

// Arg: the shape. One process an iteration.
void BM_FirstClick(benchmark::State& state)
{
    std::vector<double> first;
    std::vector<double> later;
    // Starts from the load before any sample and keeps the highest seen after each one.
    double load = bench::LoadAverage();
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(bench::kFirstClickSampleOption), QString::number(state.range(0))});
        // A five-minute wait per process. A nonzero exit also covers RunFirstClickSample returning
        // 1 when a paint did not match.
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            state.SkipWithError("a sample process failed, or a click's paint was not the sorted list");
            return;
        }
        std::istringstream figures(child.readAllStandardOutput().toStdString());
        std::vector<double> clicks;
        // Reads whitespace-separated numbers until extraction fails. With five iterations, `first`
        // ends with 5 values and `later` with 20.
        for (double ms = 0; figures >> ms;) {
            clicks.push_back(ms);
        }
        if (clicks.size() != 1 + kLaterClicks) {
            state.SkipWithError("a sample process printed no figures");
            return;
        }
        first.push_back(clicks.front());
        later.insert(later.end(), clicks.begin() + 1, clicks.end());
        load = std::max(load, bench::LoadAverage());
    }
    state.counters["first_ms"] = bench::Median(first);
    state.counters["worst_first_ms"] = bench::Worst(first);
    state.counters["later_ms"] = bench::Median(later);
    state.counters["worst_later_ms"] = bench::Worst(later);
    state.counters["load"] = load;
}
BENCHMARK(BM_FirstClick)
    ->Arg(static_cast<int>(bench::ClickShape::GeneratedShares))
    ->Arg(static_cast<int>(bench::ClickShape::FortyBytePaths))
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int velkan::bench::RunFirstClickSample(int shape)
{
    // The panel's row limit is set to a million, so filling stops once the list reaches it.
    const std::unique_ptr<ui::SearchPanel> panel = FilledPanel(static_cast<ClickShape>(shape), 1'000'000);
    std::vector<double> clicks;
    // The first click starts from the fill order, with the middle row selected.
    PrepareClick(*panel);
    for (int click = 0; click <= kLaterClicks; ++click) {
        // Each later click first sorts by size and prepares again, so the name sort always starts
        // from another column's order.
        if (click > 0) {
            panel->ResultList().SortByColumn(search::SizeColumn, true);
            PrepareClick(*panel);
        }
        const ClickTiming timing = TimeHeaderClick(*panel, search::NameColumn);
        if (!timing.paintedAsRendered) {
            return 1;
        }
        clicks.push_back(timing.wallMs);
    }
    // Printed after all clicks, first click first, one per line, in the order the parent reads
    // them.
    for (const double ms : clicks) {
        std::printf("%.3f\n", ms);
    }
    return 0;
}
