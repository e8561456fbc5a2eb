// Times ReadPage on generated settings pages and LoadConfiguration /
// SaveConfiguration on generated configurations, each at one size and at ten
// times that size; prints "name: value" lines.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "VarnelSettings.h"

namespace {

double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Evicts the previous run's data from the processor caches, so that a small
// input is not timed hot from the run before while a large one never fits.
void EvictCaches() {
  static std::vector<unsigned char> block(64u << 20);
  static unsigned char round = 0;
  ++round;
  for (std::size_t i = 0; i < block.size(); i += 64) block[i] = static_cast<unsigned char>(block[i] + round);
}

// Best of several runs, each started with cold caches, in milliseconds of
// this thread's processor time: on a machine shared with other work, wall
// time mostly measures how often the longer runs were preempted. (Waiting
// for the disk is not counted either.)
double BestMilliseconds(const std::function<void()>& run, int repetitions) {
  double best = 1e300;
  for (int i = 0; i < repetitions; ++i) {
    EvictCaches();
    const double start = ThreadCpuMilliseconds();
    run();
    best = std::min(best, ThreadCpuMilliseconds() - start);
  }
  return best;
}

// A page like the device's: identity labels, a table of text inputs, hidden
// fields, drop-downs with a few options, and markup between them.
std::string SettingsPage(std::size_t minimumBytes) {
  std::string page =
      "<html><head><title>Advanced</title></head>\r\n<body bgcolor=\"#FFFFFF\">\r\n"
      "<form method=POST action=\"/admin/halvorn.pbp\"><table>\r\n";
  for (int i = 0; page.size() < minimumBytes; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 4) {
      case 0:
        page += "<tr><td>Line " + n + " Proxy:</td><td><INPUT TYPE=text NAME=\"Proxy_" + n +
                "\" SIZE=\"32\" VALUE=\"sip.example.net:5060\"></td></tr>\r\n";
        break;
      case 1:
        page += "<INPUT TYPE=hidden NAME=id" + n + " VALUE=" + n + ">\r\n";
        break;
      case 2:
        page += "<tr><td>Codec " + n + ":</td><td><SELECT NAME=\"Codec_" + n +
                "\"><OPTION VALUE=\"0\">G.711u</OPTION><OPTION VALUE=\"1\" SELECTED>G.711a</OPTION>"
                "<OPTION VALUE=\"2\">G.729</OPTION></SELECT></td></tr>\r\n";
        break;
      default:
        page += "<tr><td colspan=2><b>Section " + n + "</b> &nbsp; <i>notes</i></td></tr>\r\n";
    }
  }
  return page + "</table><INPUT TYPE=submit VALUE=Submit></form></body></html>\r\n";
}

// A configuration with count settings: mostly plain values, every tenth a
// drop-down, every hundredth a drop-down with many options.
VarnelSettings Configuration(int count) {
  VarnelSettings record;
  record.fromDevice = true;
  record.deviceKind = DeviceKind::Qb4;
  for (int i = 0; i < count; ++i) {
    auto setting = std::make_unique<Setting>();
    setting->name = "Setting_" + std::to_string(i);
    setting->value = "value " + std::to_string(i) + " & more=50%";
    if (i % 10 == 0) {
      setting->options = std::make_unique<OptionList>();
      const int options = i % 100 == 0 ? 200 : 3;
      for (int o = 0; o < options; ++o) setting->options->Add("Choice " + std::to_string(o) + "=" + std::to_string(o));
      setting->value = "Choice 1";
    }
    std::string name = setting->name;
    record.settingsList.Add(std::move(name), std::move(setting));
  }
  return record;
}

double TimeReadPage(std::size_t bytes) {
  VarnelSettings record;
  const std::string page = SettingsPage(bytes);
  return BestMilliseconds([&] { record.ReadPage(page); }, 9);
}

double TimeSave(int settings, const std::string& path) {
  const VarnelSettings record = Configuration(settings);
  return BestMilliseconds([&] { record.SaveConfiguration(path); }, 9);
}

double TimeLoad(int settings, const std::string& path) {
  Configuration(settings).SaveConfiguration(path);
  VarnelSettings record;
  return BestMilliseconds([&] { record.LoadConfiguration(path); }, 9);
}

void Print(const char* name, double milliseconds) { std::printf("%s: %.3f ms\n", name, milliseconds); }

}  // namespace

int main() {
  // Keep freed memory in the process. Otherwise every large run hands its
  // memory back to the system and the next one pays a page fault per page
  // again, while the small runs reuse their memory: on a virtual machine
  // with costly page faults that, not the model's work, decides the ratios.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  const auto folder = std::filesystem::temp_directory_path();
  const std::string path = (folder / ("model-bench-" + std::to_string(::getpid()) + ".Configuration")).string();

  const double page128k = TimeReadPage(128 * 1024);
  const double page1280k = TimeReadPage(1280 * 1024);
  Print("readpage_128k", page128k);
  Print("readpage_1280k", page1280k);
  std::printf("readpage_scaling: %.2f\n", page1280k / page128k);

  const double load1000 = TimeLoad(1000, path);
  const double load10000 = TimeLoad(10000, path);
  const double save1000 = TimeSave(1000, path);
  const double save10000 = TimeSave(10000, path);
  std::filesystem::remove(path);
  Print("load_1000", load1000);
  Print("load_10000", load10000);
  Print("save_1000", save1000);
  Print("save_10000", save10000);
  std::printf("load_scaling: %.2f\n", load10000 / load1000);
  std::printf("save_scaling: %.2f\n", save10000 / save1000);
  return 0;
}
