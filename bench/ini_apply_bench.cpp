// Applying the worst ravelhatch.ini that init accepts: 64 KiB of a single `models` line of
// 13,000 distinct hashes, and the same size of one hash repeated. Both must apply within 10 ms in
// this Release build.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "config/ini_settings.hpp"
#include "config/settings.hpp"

namespace {

constexpr std::size_t largest_ini_bytes = 64 * 1024;

// "models = 1000,1001,..." up to the size limit: four hex digits and a comma each.
std::string distinct_models_line() {
  std::string text = "models = ";
  char token[8];
  for (unsigned hash = 0x1000; text.size() + 5 <= largest_ini_bytes; ++hash) {
    std::snprintf(token, sizeof token, "%x,", hash);
    text += token;
  }
  return text;
}

std::string repeated_model_line() {
  std::string text = "models = ";
  while (text.size() + 5 <= largest_ini_bytes) text += "abcd,";
  return text;
}

void apply_text(benchmark::State& state, const std::string& text) {
  std::size_t models = 0;
  for (auto _ : state) {
    ravelhatch::config::Settings settings = ravelhatch::config::default_settings();
    const auto warnings = ravelhatch::config::apply_ini_text(settings, text);
    benchmark::DoNotOptimize(warnings.data());
    models = settings.models.size();
  }
  state.counters["models"] = static_cast<double>(models);
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ApplyDistinctModels(benchmark::State& state) { apply_text(state, distinct_models_line()); }
void BM_ApplyRepeatedModel(benchmark::State& state) { apply_text(state, repeated_model_line()); }

}  // namespace

BENCHMARK(BM_ApplyDistinctModels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyRepeatedModel)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
