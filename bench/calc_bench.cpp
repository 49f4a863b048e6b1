// The number core against glibc on the same texts and values, in one run
// (the values reach FormatDecimal as the extended values of the long
// doubles snprintf is given):
//   ParseDecimal("63,00")  vs strtold("63.00"), and so on;
//   FormatDecimal("0.00")  vs snprintf("%.2Lf");
//   CalculateBreakingLoad on the start texts.
// Goals (ratios from the same run): ParseDecimal at most 0.5x strtold on the
// short texts, FormatDecimal at most 0.25x snprintf.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "calc/breaking_load.h"
#include "calc/format_decimal.h"
#include "calc/number_separators.h"
#include "calc/parse_decimal.h"
#include "tests/extended_long_double.h"

namespace {

// 37 digits, a comma and two more. It must stay defined above kTexts, whose last entry keeps a
// pointer into this string.
const std::string kForty = "1234567890123456789012345678901234567,89";

// One input in both spellings: with_comma only points at characters that must outlive the entry,
// while with_point owns its changed copy.
struct Text {
  const char* with_comma;
  std::string with_point;
};

Text MakeText(const char* with_comma) {
  std::string point = with_comma;
  for (char& c : point)
    if (c == ',') c = '.';
  return {with_comma, point};
}

// The position here is the benchmark argument, so the labels in RatioReporter::Finalize must keep
// the same order.
const Text kTexts[] = {MakeText("63,00"), MakeText("975,00"), MakeText("1,90"),
                       MakeText(kForty.c_str())};

// ParseDecimal takes no separator argument, so the global is set here; with a benchmark filter no
// other benchmark may have run first to set it.
void BM_ParseDecimal(benchmark::State& state) {
  DecimalSeparator = ',';
  const std::string text = kTexts[state.range(0)].with_comma;
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop's idiom
  for (auto _ : state) {
    // Makes the compiler treat the text as observed, so that the parse can't be folded or moved
    // out of the loop.
    benchmark::DoNotOptimize(text.data());
    freijo::Extended v = ParseDecimal(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetLabel(text.size() > 12 ? "40 digits" : text);
}

void BM_strtold(benchmark::State& state) {
  const std::string text = kTexts[state.range(0)].with_point;
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop's idiom
  for (auto _ : state) {
    benchmark::DoNotOptimize(text.data());
    long double v = std::strtold(text.c_str(), nullptr);
    benchmark::DoNotOptimize(v);
  }
  state.SetLabel(text.size() > 12 ? "40 digits" : text);
}

// 0.125 lies exactly halfway between two results of two decimals. Finalize names these values by
// position too.
const long double kValues[] = {70.76746031746032L, 0.125L, 1234567.891L,
                               999999999999999.875L};

void BM_FormatDecimal(benchmark::State& state) {
  DecimalSeparator = ',';
  // Converted before the loop, so the time covers the formatting alone.
  const freijo::Extended value =
      freijo::detail::FromLongDouble(kValues[state.range(0)]);
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop's idiom
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    // Building and destroying the returned string is part of the measured time, whereas
    // BM_snprintf reuses one stack buffer.
    std::string s = FormatDecimal("0.00", value);
    benchmark::DoNotOptimize(s.data());
  }
}

void BM_snprintf(benchmark::State& state) {
  const long double value = kValues[state.range(0)];
  char buffer[64];
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop's idiom
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    int n = std::snprintf(buffer, sizeof buffer, "%.2Lf", value);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buffer);
  }
}

// Times the whole command: four parses, the arithmetic and the formatting. The arguments are span,
// width, height and stress: 1.9 * 1.9 * 1.9 * 975 * 4 / (6 * 63) = 70.767..., the first of
// kValues.
void BM_CalculateBreakingLoad(benchmark::State& state) {
  DecimalSeparator = ',';
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop's idiom
  for (auto _ : state) {
    std::string s = CalculateBreakingLoad("63,00", "1,90", "1,90", "975,00");
    benchmark::DoNotOptimize(s.data());
  }
}

// Both ends are included, giving the names BM_ParseDecimal/0 to BM_ParseDecimal/3 that Ratio looks
// up. A new table entry needs a wider range here and a new label in Finalize.
BENCHMARK(BM_ParseDecimal)->DenseRange(0, 3);
BENCHMARK(BM_strtold)->DenseRange(0, 3);
BENCHMARK(BM_FormatDecimal)->DenseRange(0, 3);
BENCHMARK(BM_snprintf)->DenseRange(0, 3);
BENCHMARK(BM_CalculateBreakingLoad);

// Prints, after the usual table, the ratios the goals are stated in, from
// the CPU times of this same run; with --benchmark_repetitions, from the
// medians of the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Files the times under the run name, which carries no aggregate suffix, so a median has the
  // same key as its repetitions. A later repetition overwrites an earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        cpu_ns_[run.run_name.str()] = run.GetAdjustedCPUTime();
      } else if (run.aggregate_name == "median") {
        median_cpu_ns_[run.run_name.str()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    if (!median_cpu_ns_.empty()) cpu_ns_ = median_cpu_ns_;
    std::printf(
        "\nRatios (CPU time, %s):\n",
        median_cpu_ns_.empty() ? "this run" : "medians of the repetitions");
    const char* texts[] = {"63,00", "975,00", "1,90", "40 digits"};
    for (int i = 0; i < 4; ++i)
      Ratio("ParseDecimal / strtold", texts[i], "BM_ParseDecimal/",
            "BM_strtold/", i, i < 2 ? "goal <= 0.50" : "");
    const char* values[] = {"70.767...", "0.125", "1234567.891",
                            "999999999999999.875"};
    for (int i = 0; i < 4; ++i)
      Ratio(R"(FormatDecimal("0.00") / snprintf("%.2Lf"))", values[i],
            "BM_FormatDecimal/", "BM_snprintf/", i, "goal <= 0.25");
  }

 private:
  // Prints nothing when either side is absent, as after a filter, or when the divisor isn't
  // positive. With 20 ns against 80 ns it prints 0.25.
  void Ratio(const char* what, const char* input, const std::string& ours,
             const std::string& theirs, int index, const char* goal) {
    const auto a = cpu_ns_.find(ours + std::to_string(index));
    const auto b = cpu_ns_.find(theirs + std::to_string(index));
    if (a == cpu_ns_.end() || b == cpu_ns_.end() || b->second <= 0) return;
    std::printf("  %-44s %-22s %5.2f  %s\n", what, input, a->second / b->second,
                goal);
  }

  std::map<std::string, double> cpu_ns_;
  std::map<std::string, double> median_cpu_ns_;
};

}  // namespace

int main(int argc, char** argv) {
  // Removes the library's own flags from argv, so whatever the next check still finds is unknown
  // and ends the program with 1.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
