// A plug-in that loads, initialises and does nothing else: it registers no tick and logs no line.
// Against it the simulator must fail the run, since no door that should open is ever attempted.

#include <cstdint>

extern "C" std::int32_t quor_plugin_init(const void* /*host*/, void* /*info*/) noexcept {
  return 0;
}

extern "C" void quor_plugin_shutdown(const void* /*host*/) noexcept {}
