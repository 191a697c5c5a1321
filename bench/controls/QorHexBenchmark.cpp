// The hex view's work per paint, key and reset must not depend on how big the stream is: each
// case runs on a 1 KiB and a 100 MiB stream side by side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdint>
#include <memory>

#include "QorHex.h"

namespace {

void StartApplication() {
  static QApplication* application = nullptr;
  if (application != nullptr) {
    return;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  static int argc = 1;
  static char name[] = "bench_controls";
  static char* argv[] = {name, nullptr};
  application = new QApplication(argc, argv);  // lives until the process ends
}

// A view showing size bytes with the cursor in the middle of the data.
std::unique_ptr<TQorHex> ViewOf(std::int64_t size) {
  StartApplication();
  auto view = std::make_unique<TQorHex>();
  view->BlinkTimer.stop();
  view->FStream()->SetSize(size);
  view->ResetView();
  view->GotoOffset(static_cast<std::int32_t>(size / 2));
  return view;
}

constexpr std::int64_t SmallStream = 1024;
constexpr std::int64_t LargeStream = 100 << 20;

void BM_PaintFullScreen(benchmark::State& state) {
  const auto view = ViewOf(state.range(0));
  for (auto _ : state) {
    view->Paint();
  }
}
BENCHMARK(BM_PaintFullScreen)->Arg(SmallStream)->Arg(LargeStream)->Unit(benchmark::kMicrosecond);

void BM_ResetView(benchmark::State& state) {
  const auto view = ViewOf(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(view->ResetView());
  }
}
BENCHMARK(BM_ResetView)->Arg(SmallStream)->Arg(LargeStream)->Unit(benchmark::kMicrosecond);

// A navigation key: the move, the end clamp and the paint.
void BM_ArrowKey(benchmark::State& state) {
  const auto view = ViewOf(state.range(0));
  bool right = true;
  for (auto _ : state) {
    std::uint16_t key = right ? VK_RIGHT : VK_LEFT;
    view->KeyDown(key, Qt::NoModifier);
    right = !right;
  }
}
BENCHMARK(BM_ArrowKey)->Arg(SmallStream)->Arg(LargeStream)->Unit(benchmark::kMicrosecond);

// A hexadecimal digit typed over a byte: the edit and the paint.
void BM_TypeDigit(benchmark::State& state) {
  const auto view = ViewOf(state.range(0));
  const auto middle = static_cast<std::int32_t>(state.range(0) / 2);
  for (auto _ : state) {
    char digit = '5';
    view->KeyPress(digit);
    if (view->CursorState().HighNibble) {
      view->GotoOffset(middle);
    }
  }
}
BENCHMARK(BM_TypeDigit)->Arg(SmallStream)->Arg(LargeStream)->Unit(benchmark::kMicrosecond);

// Undo and redo of a typed byte: the history keeps the change, never a copy of the stream.
void BM_UndoRedoTypedByte(benchmark::State& state) {
  const auto view = ViewOf(state.range(0));
  for (char digit : {'5', '5'}) {
    view->KeyPress(digit);
  }
  for (auto _ : state) {
    view->Undo();
    view->Redo();
  }
}
BENCHMARK(BM_UndoRedoTypedByte)->Arg(SmallStream)->Arg(LargeStream)->Unit(benchmark::kMicrosecond);

void BM_EndKey(benchmark::State& state) {
  const auto view = ViewOf(state.range(0));
  for (auto _ : state) {
    std::uint16_t key = VK_END;
    view->KeyDown(key, Qt::NoModifier);
    key = VK_HOME;
    view->KeyDown(key, Qt::NoModifier);
  }
}
BENCHMARK(BM_EndKey)->Arg(SmallStream)->Arg(LargeStream)->Unit(benchmark::kMicrosecond);

}  // namespace
