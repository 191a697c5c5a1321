// The window's long work, shown as a user sees it: "Extrair Tudo..." on the sample
// allocation-table dump (every entry loaded through the selection handler, the list, hex view,
// preview and progress bars updated, every file written), and choosing the 16 MiB entry of the
// full-size sample (its progress bar advancing). Runs offscreen unless a display is given
// (DISPLAY=:n under Xvfb measures the real painting and copying to the screen).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "DumpImage.h"
#include "QorHex.h"
#include "SampleDumps.h"
#include "ScriptedPrompts.h"
#include "U_Dizavaz_Idu_Zored.h"

namespace {

namespace fs = std::filesystem;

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
  static char name[] = "bench_window";
  static char* argv[] = {name, nullptr};
  application = new QApplication(argc, argv);  // lives until the process ends
}

// A shown window with scripted prompts on a dump written into a folder of its own.
class ShownWindow {
 public:
  explicit ShownWindow(const SampleDumps::Bytes& dump)
      : folder_(fs::temp_directory_path() / ("md4-window-bench-" + std::to_string(::getpid()))) {
    StartApplication();
    fs::create_directories(folder_ / "out");
    SampleDumps::WriteDump(DumpPath(), dump);
    form_ = std::make_unique<TForm1>();
    form_->show();
    shown_ = QTest::qWaitForWindowExposed(form_.get());
    form_->OpenDump(DumpPath());
  }
  ~ShownWindow() {
    form_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  bool Shown() const { return shown_; }
  TForm1& Form() { return *form_; }
  std::string DumpPath() const { return (folder_ / "dump.bin").string(); }
  std::string Output() const { return (folder_ / "out" / "tmp.bin").string(); }

  ScriptedPrompts prompts;

 private:
  fs::path folder_;
  std::unique_ptr<TForm1> form_;
  bool shown_ = false;
};

// Clicks "Extrair Tudo..." once an iteration, in a window shown on dump.
void ExtractAllInAWindow(benchmark::State& state, const SampleDumps::Bytes& dump) {
  ShownWindow window(dump);
  if (!window.Shown()) {
    state.SkipWithError("the window was not shown");
    return;
  }
  for (auto _ : state) {
    window.prompts.saveAnswers.push_back(window.Output());
    window.Form().Btn_ExtracttAllClick();
    QApplication::processEvents();
  }
  state.counters["entries"] = window.Form().ListBox1->count();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(dump.size()));
}

void BM_ExtractAllInTheWindow(benchmark::State& state) {
  ExtractAllInAWindow(state, SampleDumps::MakeSampleFatDump());
}

// "Extrair Tudo..." on the dump named by MD4_BENCH_DUMP, such as the FAT32 volume that
// scripts/bench-vs-mtools lays out. Registered only when the variable names a dump.
void BM_ExtractAllOfTheGivenDump(benchmark::State& state, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  ExtractAllInAWindow(state, SampleDumps::Bytes{std::istreambuf_iterator<char>(in), {}});
}

const bool givenDumpRegistered = [] {
  const char* path = std::getenv("MD4_BENCH_DUMP");
  if (path != nullptr && *path != '\0') {
    benchmark::RegisterBenchmark("BM_ExtractAllOfTheGivenDump", BM_ExtractAllOfTheGivenDump,
                                 std::string(path))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  return true;
}();

// The list index of the dump's largest entry.
int LargestEntry(const std::string& dump) {
  DumpImage image;
  image.Open(dump);
  MemoryStream stream;
  int largest = 0;
  std::int64_t largestSize = -1;
  for (std::size_t i = 0; i < image.Entries().size(); ++i) {
    image.LoadEntry(static_cast<int>(i), stream);
    if (stream.Size() > largestSize) {
      largestSize = stream.Size();
      largest = static_cast<int>(i);
    }
  }
  return largest;
}

void BM_ChooseTheLargestEntry(benchmark::State& state) {
  ShownWindow window(SampleDumps::MakeLargeFatDump());
  if (!window.Shown()) {
    state.SkipWithError("the window was not shown");
    return;
  }
  const int largest = LargestEntry(window.DumpPath());
  QListWidget& list = *window.Form().ListBox1;
  for (auto _ : state) {
    state.PauseTiming();
    list.setCurrentRow(largest == 0 ? 1 : 0);  // another line first, so choosing is a change
    state.ResumeTiming();
    list.setCurrentRow(largest);
  }
  state.SetBytesProcessed(state.iterations() * window.Form().QorHex1->FStream()->Size());
}

BENCHMARK(BM_ExtractAllInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ChooseTheLargestEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
