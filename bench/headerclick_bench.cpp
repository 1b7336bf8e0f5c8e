// A column header click as the user feels it: from the mouse press on the header section until
// the list's next paint has returned and the window shows it, on a shown panel whose list is
// scrolled to its middle with one row selected; at a million rows of two shapes beside the same
// click at a thousand. Every click's picture is checked against a fresh rendering of the list.

#include "bench/filledpanel.h"
#include "bench/headerclick.h"
#include "bench/headerclicktimer.h"
#include "bench/loadaverage.h"
#include "bench/samplestats.h"

#include "search/compareresults.h"
#include "searchqt/resultmodel.h"
#include "ui/resultlistctrl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace velkan;

namespace {

struct ShownPanel {
    bench::ClickShape shape{};
    int rows = 0;
    std::unique_ptr<ui::SearchPanel> panel;
};

// The widgets must go before the application object does.
ShownPanel& Shown()
{
    static ShownPanel shown;
    return shown;
}

// One shown panel at a time, filled once for a shape and row count: filling is not measured.
ui::SearchPanel& PanelFor(bench::ClickShape shape, int rows)
{
    ShownPanel& shown = Shown();
    if (!shown.panel || shown.shape != shape || shown.rows != rows) {
        shown.panel.reset();
        shown.panel = bench::FilledPanel(shape, rows);
        shown.shape = shape;
        shown.rows = rows;
    }
    return *shown.panel;
}

// Args: shape, rows, column. Each click starts from another column's order. Enough clicks that
// the worst of them says something beside the median.
void BM_HeaderClick(benchmark::State& state)
{
    ui::SearchPanel& panel = PanelFor(static_cast<bench::ClickShape>(state.range(0)), static_cast<int>(state.range(1)));
    const int column = static_cast<int>(state.range(2));
    const int other = column == search::SizeColumn ? search::DateColumn : search::SizeColumn;
    std::vector<double> wall;
    std::vector<double> cpu;
    double load = bench::LoadAverage();
    for (auto _ : state) {
        panel.ResultList().SortByColumn(other, true);
        bench::PrepareClick(panel);
        const bench::ClickTiming click = bench::TimeHeaderClick(panel, column);
        if (!click.paintedAsRendered) {
            state.SkipWithError("the window does not show the sorted list after the click's paint");
            return;
        }
        wall.push_back(click.wallMs);
        cpu.push_back(click.cpuMs);
        state.SetIterationTime(click.wallMs / 1e3);
    }
    load = std::max(load, bench::LoadAverage());
    state.counters["rows"] = panel.Model().rowCount();
    state.counters["click_to_paint_ms"] = bench::Median(wall);
    state.counters["worst_click_to_paint_ms"] = bench::Worst(wall);
    state.counters["click_to_paint_cpu_ms"] = bench::Median(cpu);
    state.counters["load"] = load;
}
// Shape by shape and row count by row count, so that each list is filled once.
BENCHMARK(BM_HeaderClick)
    ->Apply([](benchmark::internal::Benchmark* benchmark) {
        for (const bench::ClickShape shape : {bench::ClickShape::GeneratedShares, bench::ClickShape::FortyBytePaths}) {
            for (const int rows : {1000, 1'000'000}) {
                for (const int column : {search::NickColumn, search::NameColumn, search::SizeColumn,
                                         search::DateColumn, search::SpeedColumn}) {
                    benchmark->Args({static_cast<int>(shape), rows, column});
                }
            }
        }
    })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace

void velkan::bench::ReleaseHeaderClickPanel()
{
    Shown().panel.reset();
}
