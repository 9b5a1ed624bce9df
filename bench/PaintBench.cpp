// One full background paint of the main dialog (760 x 590 pixels): a new
// shaded face with fresh noise, turned into the window's colours and drawn.
// It should stay well under a frame (16 ms).
//
//   build/bench/tamsel_paint_bench
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "core/paint/DibSurface.h"
#include "gui/controls/DibPaint.h"

namespace {

using namespace tamsel;

constexpr int kWidth = 760;
constexpr int kHeight = 590;
constexpr FaceColors kColors{MakeColorRef(160, 160, 160), MakeColorRef(240, 240, 240),
                             MakeColorRef(255, 255, 255)};

void BM_ShadedFace(benchmark::State& state) {
    CDibSurface surface;
    for (auto _ : state) {
        FillShadedFace(surface, kWidth, kHeight, kColors);
        benchmark::DoNotOptimize(surface.PixelData());
    }
}

void BM_DialogBackgroundPaint(benchmark::State& state) {
    CDibSurface surface;
    QImage window(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        FillShadedFace(surface, kWidth, kHeight, kColors);
        QPainter painter(&window);
        PaintTo(surface, painter, 0, 0);
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}

} // namespace

BENCHMARK(BM_ShadedFace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogBackgroundPaint)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
