/*
 * Loads a plug-in library, resolves its two entry points and plays the host for it. init hands the
 * plug-in a record of service pointers, the plug-in calls back through those, and tick runs the
 * callbacks it registered. The services are static and get their host back from the record's ctx
 * field. Log lines, registrations, counters and hooks are shared under mutex_; tick callbacks and
 * the line and tick hooks run on copies with that lock released, since they may call into the host
 * again. Ticks come from the caller or from a paced script thread, which has to be stopped before
 * the library goes away.
 */
#include "standin/stand_in_host.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/platform.hpp"
#include "standin/host_os.hpp"

namespace ravelhatch::standin {

using host::HostApi;
using host::HostStatus;
using host::TickHandle;

namespace {

bool same_handle(const TickHandle& a, const TickHandle& b) {
  return a.words[0] == b.words[0] && a.words[1] == b.words[1];
}

// Seconds the log service spent on this thread since the tick in progress began.
thread_local double seconds_logging_on_this_thread = 0;

// Adds the log service's time to the thread's sum when the service returns.
struct LogTimer {
  std::chrono::steady_clock::time_point started;
  // Working in the destructor counts the time on every way out of the scope, an exception
  // included.
  ~LogTimer() {
    seconds_logging_on_this_thread +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
};

}  // namespace

void PrintTo(const LoggedLine& line, std::ostream* out) {
  *out << "{" << line.level << ", \"" << line.text << "\"}";
}

std::string plugin_beside_program(const std::string& name) {
  return platform::joined_path(executable_directory(), name + library_suffix(),
                               platform::native_path_style());
}

namespace {

// The entry points that `library` lacks, or an empty text when it has both.
std::string missing_entry_points(void* init, void* shutdown) {
  if (init == nullptr && shutdown == nullptr) {
    return "quor_plugin_init and quor_plugin_shutdown are not exported";
  }
  if (init == nullptr) return "quor_plugin_init is not exported";
  if (shutdown == nullptr) return "quor_plugin_shutdown is not exported";
  return {};
}

}  // namespace

StandInHost::StandInHost(std::string plugin_path) {
  LoadedLibrary loaded = load_library(plugin_path);
  if (!loaded) throw PluginLoadError(plugin_path, loaded.error());
  void* const library = loaded.value();
  // Unloaded again on every way out below, so that its file can be removed.
  const auto refuse = [&](std::string reason) {
    unload_library(library);
    return PluginLoadError(plugin_path, std::move(reason));
  };
  void* init = standin::find_export(library, "quor_plugin_init");
  void* shutdown = standin::find_export(library, "quor_plugin_shutdown");
  if (std::string missing = missing_entry_points(init, shutdown); !missing.empty()) {
    throw refuse(std::move(missing));
  }
  if (exports_have_ordinals()) {
    // A QUOR host resolves the entry points by ordinal; the names must name the same functions.
    if (find_export_by_ordinal(library, 1) != init ||
        find_export_by_ordinal(library, 2) != shutdown) {
      throw refuse("ordinals 1 and 2 are not quor_plugin_init and quor_plugin_shutdown");
    }
  }
  // Set only after all checks have passed: a constructor that throws gets no destructor call, so
  // until here refuse does the unloading.
  library_ = library;
  init_ = reinterpret_cast<decltype(init_)>(init);
  shutdown_ = reinterpret_cast<decltype(shutdown_)>(shutdown);
}

StandInHost::~StandInHost() {
  // The script thread runs callbacks whose code lies in the library, so it is joined before the
  // library is unloaded.
  stop_script_thread();
  if (library_ != nullptr) unload_library(library_);
}

void StandInHost::unload() {
  if (library_ == nullptr) return;
  unload_library(library_);
  // Clearing the pointers keeps the destructor from unloading a second time and makes later
  // init_raw and shutdown_raw calls throw instead of jumping into unmapped code.
  library_ = nullptr;
  init_ = nullptr;
  shutdown_ = nullptr;
}

HostStatus StandInHost::init() {
  HostApi full{};
  full.size = options.size;
  full.abi_major = options.abi_major;
  full.abi_minor = options.abi_minor;
  // Every service casts ctx back to this host, so the host must stay at its address for as long as
  // the plug-in may use the record.
  full.ctx = this;
  full.log = options.offer_log ? &log_service : nullptr;
  full.register_tick = options.offer_register_tick ? &register_tick_service : nullptr;
  full.unregister_tick = options.offer_unregister_tick ? &unregister_tick_service : nullptr;
  full.target_image = options.offer_target_image ? &target_image_service : nullptr;

  // The record is exactly as long as `size` says (at least its first eight bytes), so that the
  // sanitizers catch a read beyond what the host filled in.
  const std::size_t length = std::max<std::size_t>(options.size, 8);
  // The array starts zeroed. With a size of 0 the record has 8 bytes and holds just the start of
  // `full`; with a size beyond sizeof(HostApi) the extra bytes stay zero.
  auto record = std::make_unique<std::byte[]>(length);
  std::memcpy(record.get(), &full, std::min(length, sizeof full));
  // Earlier records are kept, and growing the vector moves only the owning pointers, so a record
  // address given out by a previous init stays valid.
  records_.push_back(std::move(record));
  return init_raw(current_record(), &info_);
}

HostStatus StandInHost::init_raw(const HostApi* api, host::PluginInfo* info) {
  if (init_ == nullptr) throw std::logic_error("the plug-in library was unloaded");
  return init_(api, info);
}

void StandInHost::shutdown() { shutdown_raw(record()); }

void StandInHost::shutdown_raw(const HostApi* api) {
  if (shutdown_ == nullptr) throw std::logic_error("the plug-in library was unloaded");
  shutdown_(api);
}

void StandInHost::tick(double step) {
  std::vector<Registration> live;
  std::function<void(double, double)> timed;
  {
    std::lock_guard guard(mutex_);
    // The callbacks run from this copy, so one that registers or unregisters a tick changes the
    // list for the next tick, not the loop below.
    live = registrations_;
    timed = tick_hook_;
  }
  for (const Registration& registration : live) {
    if (!timed) {
      registration.callback(registration.user, step);
      continue;
    }
    // Reset for each callback, so that one callback's logging is not deducted from the next one's
    // time.
    seconds_logging_on_this_thread = 0;
    const auto started = std::chrono::steady_clock::now();
    registration.callback(registration.user, step);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The hook gets the callback's time without the log service: 5 ms in all with 2 ms of logging
    // is reported as 0.003 seconds. The clamp keeps the result from going below zero.
    timed(step, std::max(0.0, took - seconds_logging_on_this_thread));
  }
}

void StandInHost::tick_steps(const std::vector<double>& steps) {
  for (double step : steps) tick(step);
}

void StandInHost::start_script_thread(double frames_per_second,
                                      std::function<void(double step)> frame) {
  if (script_thread_.joinable()) throw std::logic_error("the script thread is already running");
  // Written as a negation so that NaN is refused along with zero and negative rates.
  if (!(frames_per_second > 0)) throw std::logic_error("a script thread needs a positive rate");
  // Cleared before the thread starts; a flag left set by an earlier stop would end the new loop at
  // once.
  stop_script_.store(false);
  script_thread_ = std::thread([this, frames_per_second, frame = std::move(frame)] {
    run_script_thread(frames_per_second, frame);
  });
}

void StandInHost::stop_script_thread() {
  if (!script_thread_.joinable()) return;
  stop_script_.store(true);
  // Waits for the current sleep and frame to finish, so one more tick may still run after the flag
  // is set. It must not be called from the script thread, which cannot join itself. Afterwards the
  // thread is no longer joinable and can be started again.
  script_thread_.join();
}

void StandInHost::run_script_thread(double frames_per_second,
                                    const std::function<void(double)>& frame) {
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(
      std::chrono::duration<double>(1.0 / frames_per_second));
  clock::time_point previous = clock::now();
  clock::time_point next = previous + period;
  while (!stop_script_.load()) {
    std::this_thread::sleep_until(next);
    const clock::time_point now = clock::now();
    // The step is the time measured since the previous frame, not the nominal period, so a late
    // frame passes a longer step.
    const double step = std::chrono::duration<double>(now - previous).count();
    previous = now;
    // At 50 frames per second the period is 20 ms. If the frame due at 20 ms wakes at 65 ms, next
    // becomes 40, which is already past, and is moved to 85.
    next += period;
    // A late frame moves the schedule on rather than running the missed frames in a burst.
    if (next < now) next = now + period;
    if (frame) frame(step);
    tick(step);
  }
}

double StandInHost::clock_seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

std::vector<LoggedLine> StandInHost::lines() const {
  std::lock_guard guard(mutex_);
  return lines_;
}

std::vector<std::string> StandInHost::texts() const {
  std::vector<std::string> texts;
  // lines() takes the lock and returns a copy, so the loop runs without holding it.
  for (const LoggedLine& line : lines()) texts.push_back(line.text);
  return texts;
}

void StandInHost::clear_lines() {
  std::lock_guard guard(mutex_);
  lines_.clear();
}

void StandInHost::on_line(std::function<void(const LoggedLine&)> hook) {
  std::lock_guard guard(mutex_);
  line_hook_ = std::move(hook);
}

void StandInHost::on_tick_timed(std::function<void(double, double)> hook) {
  std::lock_guard guard(mutex_);
  tick_hook_ = std::move(hook);
}

int StandInHost::register_calls() const {
  std::lock_guard guard(mutex_);
  return register_calls_;
}

std::size_t StandInHost::live_registrations() const {
  std::lock_guard guard(mutex_);
  return registrations_.size();
}

std::vector<TickHandle> StandInHost::unregistered_handles() const {
  std::lock_guard guard(mutex_);
  return unregistered_;
}

int StandInHost::target_image_calls() const {
  std::lock_guard guard(mutex_);
  return target_image_calls_;
}

long StandInHost::service_calls() const {
  std::lock_guard guard(mutex_);
  return service_calls_;
}

void* StandInHost::find_export(const char* name) const {
  if (library_ == nullptr) return nullptr;
  return standin::find_export(library_, name);
}

void StandInHost::log_service(void* ctx, std::int32_t level, const host::TextView* line) {
  // Declared first and so destroyed last: the time covers waiting for the lock and running the
  // line hook as well.
  const LogTimer timer{std::chrono::steady_clock::now()};
  auto* self = static_cast<StandInHost*>(ctx);
  // The text is taken by its length, so it needs no terminating zero.
  LoggedLine logged{level, std::string(line->data, static_cast<std::size_t>(line->size)),
                    self->clock_seconds()};
  std::function<void(const LoggedLine&)> hook;
  {
    std::lock_guard guard(self->mutex_);
    ++self->service_calls_;
    self->lines_.push_back(logged);
    hook = self->line_hook_;
  }
  // Called after the line is stored and the lock released, so the hook can call lines() and find
  // this line there.
  if (hook) hook(logged);
}

HostStatus StandInHost::register_tick_service(void* ctx, host::TickCallback callback, void* user,
                                              TickHandle* handle) {
  auto* self = static_cast<StandInHost*>(ctx);
  std::lock_guard guard(self->mutex_);
  ++self->service_calls_;
  ++self->register_calls_;
  // A refused registration is still counted, but the handle is left unwritten and no callback is
  // stored.
  if (self->options.register_status != 0) return self->options.register_status;
  // Each registration gets a handle of its own: the first one is `handle_to_write`.
  *handle = self->options.handle_to_write;
  handle->words[0] += static_cast<std::uint32_t>(self->registrations_.size());
  self->registrations_.push_back({callback, user, *handle});
  return 0;
}

void StandInHost::unregister_tick_service(void* ctx, TickHandle handle) {
  auto* self = static_cast<StandInHost*>(ctx);
  std::lock_guard guard(self->mutex_);
  ++self->service_calls_;
  // Every handle passed in is noted, including one that matches no live registration, for which
  // the erase below removes nothing.
  self->unregistered_.push_back(handle);
  auto& live = self->registrations_;
  live.erase(std::remove_if(live.begin(), live.end(),
                            [&](const Registration& r) { return same_handle(r.handle, handle); }),
             live.end());
}

HostStatus StandInHost::target_image_service(void* ctx, host::TargetImageInfo* info) {
  auto* self = static_cast<StandInHost*>(ctx);
  std::lock_guard guard(self->mutex_);
  ++self->service_calls_;
  ++self->target_image_calls_;
  // The caller states the size of its struct; a smaller one gets no image base, while the
  // configured status is returned either way.
  if (info->size >= sizeof(host::TargetImageInfo))
    info->image_base = self->options.target_image_base;
  return self->options.target_image_status;
}

}  // namespace ravelhatch::standin
