// Cost of the shared numerics: Akima slopes per table point, one Akima value (its segment
// search is a scan of the table), and the deck preprocessor per card, file reading and
// writing included.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Akima.h"
#include "CopyIn.h"
#include "ScratchFolder.h"

namespace {

// A rating-like table: irregular spacing, a rise that flattens.
void table(int n, std::vector<double>& x, std::vector<double>& y) {
    x.resize(static_cast<std::size_t>(n));
    y.resize(static_cast<std::size_t>(n));
    double xv = 0.0;
    for (int i = 0; i < n; ++i) {
        xv += 0.5 + (i % 3) * 0.25;
        x[static_cast<std::size_t>(i)] = xv;
        y[static_cast<std::size_t>(i)] = 100.0 * std::sqrt(xv) + 3.0 * std::sin(xv);
    }
}

void BM_akimacoefficients(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> x, y, t(static_cast<std::size_t>(n));
    table(n, x, y);
    char message[199];
    int errorcode = 0;
    for (auto _ : state) {
        rivex::akimacoefficients(n, views::Vec<const double>(x.data(), n), views::Vec<const double>(y.data(), n),
                                 views::Vec<double>(t.data(), n), errorcode, views::Text(message, 199));
        benchmark::DoNotOptimize(t.data());
        benchmark::ClobberMemory();
    }
    if (errorcode != 0) state.SkipWithError("akimacoefficients reported an error code");
    state.SetItemsProcessed(state.iterations() * n);
}

// One value in the middle of the table: the scan passes half of it.
void BM_akimainterpolate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<double> x, y, t(static_cast<std::size_t>(n));
    table(n, x, y);
    char message[199];
    int errorcode = 0;
    rivex::akimacoefficients(n, views::Vec<const double>(x.data(), n), views::Vec<const double>(y.data(), n),
                             views::Vec<double>(t.data(), n), errorcode, views::Text(message, 199));
    const double xv = 0.5 * (x[static_cast<std::size_t>(n / 2)] + x[static_cast<std::size_t>(n / 2 + 1)]);
    double yout = 0.0;
    for (auto _ : state) {
        rivex::akimainterpolate(n, views::Vec<const double>(x.data(), n), views::Vec<const double>(y.data(), n),
                                views::Vec<const double>(t.data(), n), xv, yout, errorcode,
                                views::Text(message, 199));
        benchmark::DoNotOptimize(yout);
    }
    if (errorcode != 0) state.SkipWithError("akimainterpolate reported an error code");
}

// A free-form deck of `cards` cards: groups of a "KK" card, two merged "BA" cards, a
// control card and a fixed-form "ID" card.
std::string deck(int cards) {
    std::string s = "*FREE\n";
    for (int i = 0; i < cards; i += 5) {
        s += "KK SUB" + std::to_string(i) + " subbasin above the gauge\n";
        s += "BA 12.5,0.35 4 ,, 7.25 100 200 300\n";
        s += "BA 8 9 10 11\n";
        s += "* note on the subbasin\n";
        s += "ID      1.0     2.0     3.0     4.0\n";
    }
    s += "ZZ\n";
    return s;
}

void BM_copyin(benchmark::State& state) {
    const int cards = static_cast<int>(state.range(0));
    const hydtest::ScratchFolder folder("bench-copyin");
    if (!folder.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string in = folder.file("deck.txt"), out = folder.file("deck.out");
    const std::string text = deck(cards);
    if (std::FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    int status = 0;
    for (auto _ : state) {
        rivex::copyin(in, out, status);
        benchmark::DoNotOptimize(status);
    }
    if (status != 0) state.SkipWithError("copyin did not convert the deck");
    state.SetItemsProcessed(state.iterations() * cards);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_akimacoefficients)->ArgName("points")->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_akimainterpolate)->ArgName("points")->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_copyin)->ArgName("cards")->Arg(1000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
