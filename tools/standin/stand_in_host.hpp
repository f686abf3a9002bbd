#pragma once

// The stand-in QUOR host: loads the real plug-in library, offers it a HostApi of any size and
// ABI minor, records every log line byte for byte with the time it arrived on the host's clock,
// answers register_tick, unregister_tick and target_image as a test sets it up, and drives ticks
// with chosen steps on a chosen thread, or at a steady rate of real time on a script thread of
// its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/abi.hpp"

namespace ravelhatch::standin {

struct LoggedLine {
  std::int32_t level;
  std::string text;
  // When the line arrived, in seconds on the host's clock (StandInHost::clock_seconds).
  double host_seconds = 0;

  // A line is its level and its bytes; when the host received it is the host's note about it.
  friend bool operator==(const LoggedLine& a, const LoggedLine& b) {
    return a.level == b.level && a.text == b.text;
  }
};

// Shows a line as its level and text when a test's expectation fails.
void PrintTo(const LoggedLine& line, std::ostream* out);

// How the host presents itself at the next init.
struct HostOptions {
  std::uint32_t size = sizeof(host::HostApi);
  std::uint16_t abi_major = 1;
  std::uint16_t abi_minor = 2;
  bool offer_log = true;
  bool offer_register_tick = true;
  bool offer_unregister_tick = true;
  bool offer_target_image = true;
  // What register_tick answers, and the handle it writes on success (with the first word counted
  // up for each further live registration).
  host::HostStatus register_status = 0;
  host::TickHandle handle_to_write = {{0x5eed0001u, 0xc0de0002u}};
  // What target_image answers and reports.
  host::HostStatus target_image_status = 0;
  std::uint64_t target_image_base = 0;
};

// Why the stand-in host could not take a plug-in library: it cannot be loaded, or it does not
// export the entry points. what() names the library; reason() says only what went wrong.
class PluginLoadError : public std::runtime_error {
 public:
  PluginLoadError(const std::string& library, std::string reason)
      : std::runtime_error("cannot load the plug-in " + library + ": " + reason),
        reason_(std::move(reason)) {}
  [[nodiscard]] const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// The path of a plug-in library that the build put beside the running test program:
// plugin_beside_program("ravelhatch") is ravelhatch.dll on Windows and ravelhatch.so natively.
[[nodiscard]] std::string plugin_beside_program(const std::string& name);

class StandInHost {
 public:
  // Throws PluginLoadError when the library cannot be taken.
  explicit StandInHost(std::string plugin_path = plugin_beside_program("ravelhatch"));
  ~StandInHost();
  StandInHost(const StandInHost&) = delete;
  StandInHost& operator=(const StandInHost&) = delete;

  // The options for the next init; earlier records stay valid until the host is destroyed.
  HostOptions options;

  // quor_plugin_init with a fresh record built from `options` (exactly `size` bytes long).
  [[nodiscard]] host::HostStatus init();
  // quor_plugin_init with whatever pointers a test hands in.
  [[nodiscard]] host::HostStatus init_raw(const host::HostApi* api, host::PluginInfo* info);
  // quor_plugin_shutdown with the record of the latest init.
  void shutdown();
  void shutdown_raw(const host::HostApi* api);
  // Unloads the library now, as a host may once shutdown has returned, and keeps the host's
  // services and records: a tick still running inside the library returns into them. The entry
  // points and the library's exports may not be used afterwards; init and shutdown then throw
  // std::logic_error.
  void unload();

  // Calls every live tick registration once with `step`, on the calling thread.
  void tick(double step);
  // Calls tick(step) once for each step, on the calling thread.
  void tick_steps(const std::vector<double>& steps);

  // Starts the script thread: `frames_per_second` times per second of real time it calls
  // `frame(step)` and then tick(step), where step is the real time since its previous frame
  // (since the start for the first). A frame that comes late is not made up for.
  void start_script_thread(double frames_per_second, std::function<void(double step)> frame = {});
  // Lets the frame in progress finish and ends the script thread; nothing when none runs.
  void stop_script_thread();

  // Seconds on the host's clock, a steady clock that starts when the host is made.
  [[nodiscard]] double clock_seconds() const;

  // The latest PluginInfo that init wrote.
  [[nodiscard]] const host::PluginInfo& plugin_info() const { return info_; }
  // The record of the latest init.
  [[nodiscard]] const host::HostApi* record() const {
    return records_.empty() ? nullptr : current_record();
  }

  [[nodiscard]] std::vector<LoggedLine> lines() const;
  [[nodiscard]] std::vector<std::string> texts() const;
  void clear_lines();
  // Called for every line as it arrives, on the thread that logs it, after it was recorded.
  void on_line(std::function<void(const LoggedLine&)> hook);
  // Called after each call of a tick registration, on the ticking thread, with the step and the
  // seconds spent inside the plug-in's tick: the call's duration less the time the host's log
  // service took during it.
  void on_tick_timed(std::function<void(double step, double plugin_seconds)> hook);

  [[nodiscard]] int register_calls() const;
  [[nodiscard]] std::size_t live_registrations() const;
  [[nodiscard]] std::vector<host::TickHandle> unregistered_handles() const;
  [[nodiscard]] int target_image_calls() const;
  // Calls of any of the host's services (log, register_tick, unregister_tick, target_image) so
  // far, counted as each call arrives.
  [[nodiscard]] long service_calls() const;

  // An export of the loaded library by name, or null (always after unload()).
  [[nodiscard]] void* find_export(const char* name) const;
  template <typename Function>
  [[nodiscard]] Function export_as(const char* name) const {
    return reinterpret_cast<Function>(find_export(name));
  }

 private:
  struct Registration {
    host::TickCallback callback;
    void* user;
    host::TickHandle handle;
  };

  static void log_service(void* ctx, std::int32_t level, const host::TextView* line);
  [[nodiscard]] static host::HostStatus register_tick_service(void* ctx,
                                                              host::TickCallback callback,
                                                              void* user, host::TickHandle* handle);
  static void unregister_tick_service(void* ctx, host::TickHandle handle);
  [[nodiscard]] static host::HostStatus target_image_service(void* ctx,
                                                             host::TargetImageInfo* info);

  [[nodiscard]] const host::HostApi* current_record() const {
    return reinterpret_cast<const host::HostApi*>(records_.back().get());
  }
  void run_script_thread(double frames_per_second, const std::function<void(double)>& frame);

  void* library_ = nullptr;
  host::HostStatus (*init_)(const host::HostApi*, host::PluginInfo*) = nullptr;
  void (*shutdown_)(const host::HostApi*) = nullptr;
  host::PluginInfo info_{};
  std::vector<std::unique_ptr<std::byte[]>> records_;

  mutable std::mutex mutex_;
  std::vector<LoggedLine> lines_;
  std::function<void(const LoggedLine&)> line_hook_;
  std::function<void(double, double)> tick_hook_;
  std::vector<Registration> registrations_;
  std::vector<host::TickHandle> unregistered_;
  int register_calls_ = 0;
  int target_image_calls_ = 0;
  long service_calls_ = 0;

  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::thread script_thread_;
  std::atomic<bool> stop_script_{false};
};

}  // namespace ravelhatch::standin
