// "Extrair Tudo..." in the shown window on the sample allocation-table dump: every entry loaded
// through the selection handler, the list, hex view, preview and progress bars updated, every
// file written. Runs offscreen unless a display is given (DISPLAY=:n under Xvfb measures the
// real painting and copying to the screen).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>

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

void BM_ExtractAllInTheWindow(benchmark::State& state) {
  StartApplication();
  const fs::path folder =
      fs::temp_directory_path() / ("md4-window-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "out");
  const std::string dump = (folder / "sample-fat.bin").string();
  SampleDumps::WriteDump(dump, SampleDumps::MakeSampleFatDump());

  ScriptedPrompts prompts;
  TForm1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    state.SkipWithError("the window was not shown");
    return;
  }
  form.OpenDump(dump);
  for (auto _ : state) {
    prompts.saveAnswers.push_back((folder / "out" / "tmp.bin").string());
    form.Btn_ExtracttAllClick();
    QApplication::processEvents();
  }
  state.counters["entries"] = form.ListBox1->count();
  state.counters["messages"] = static_cast<double>(prompts.messages.size());
  fs::remove_all(folder);
}
BENCHMARK(BM_ExtractAllInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
