// A small LV2 host on lilv for the tests and the benchmark: loads wirewright.lv2 from the
// build tree and runs instances offline. It gives the plugin what a real host gives:
// URID map, the worker (run after each block, or on a thread of its own), a log that
// keeps what the plugin says, and state through lilv.
#pragma once

#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lv2/uris.h"

namespace ww::test {

// One lilv world with the bundle loaded; shared by the instances of a test.
class Lv2World {
public:
    Lv2World() : world_(lilv_world_new()) {
        // The plugin's libraries stay mapped when lilv lets an instance go, as in most
        // hosts: libgomp (under libsoxr) keeps small allocations for the life of the
        // process, which LeakSanitizer would report once their module was unmapped.
        keep_ = ::dlopen(WW_LV2_BUNDLE "/wirewright.so", RTLD_NOW | RTLD_NODELETE);
        lilv_world_load_specifications(world_);
        LilvNode* bundle = lilv_new_file_uri(world_, nullptr, WW_LV2_BUNDLE "/");
        lilv_world_load_bundle(world_, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world_, WW_LV2_URI);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
        lilv_node_free(uri);
    }
    ~Lv2World() { lilv_world_free(world_); }
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    LilvWorld* world() const { return world_; }
    const LilvPlugin* plugin() const { return plugin_; }

    LV2_URID map(const char* uri) {
        std::scoped_lock lock(mutex_);
        auto [it, added] = ids_.try_emplace(uri, static_cast<LV2_URID>(ids_.size() + 1));
        if (added) uris_.push_back(uri);
        return it->second;
    }
    const char* unmap(LV2_URID id) {
        std::scoped_lock lock(mutex_);
        return id >= 1 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr;
    }
    LV2_URID_Map* mapFeature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    LilvWorld* world_;
    void* keep_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    std::mutex mutex_;
    std::map<std::string, LV2_URID> ids_;
    std::deque<std::string> uris_;
    LV2_URID_Map map_{
        this, [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2World*>(h)->map(uri); }};
    LV2_URID_Unmap unmap_{
        this, [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<Lv2World*>(h)->unmap(id); }};
};

// Counts what operator new is asked for on the thread that runs the plugin, while it
// does (defined in the test program).
struct AllocationWatch {
    static thread_local bool active;
    static thread_local long count;
};

class Lv2Instance {
public:
    enum class Worker { AfterRun, Thread };
    static constexpr int kMaxBlock = 8192;

    Lv2Instance(Lv2World& w, double rate, Worker worker = Worker::AfterRun) : w_(w), workerMode_(worker) {
        schedule_ = {this, &Lv2Instance::scheduleWork};
        log_ = {this, &Lv2Instance::logPrintf, &Lv2Instance::logVPrintf};
        features_[0] = {LV2_URID__map, w.mapFeature()};
        features_[1] = {LV2_URID__unmap, w.unmapFeature()};
        features_[2] = {LV2_WORKER__schedule, &schedule_};
        features_[3] = {LV2_LOG__log, &log_};
        for (int i = 0; i < 4; ++i) featureList_[i] = &features_[i];
        featureList_[4] = nullptr;
        instance_ = lilv_plugin_instantiate(w.plugin(), rate, featureList_);
        if (instance_ == nullptr) return;
        workerIface_ = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
        left_.resize(kMaxBlock);
        right_.resize(kMaxBlock);
        midi_.resize(1 << 16);
        notify_.resize(1 << 16);
        lilv_instance_connect_port(instance_, lv2::kOutLeft, left_.data());
        lilv_instance_connect_port(instance_, lv2::kOutRight, right_.data());
        lilv_instance_connect_port(instance_, lv2::kLevel, &level_);
        lilv_instance_connect_port(instance_, lv2::kLatency, &latency_);
        lilv_instance_connect_port(instance_, lv2::kMidiIn, midi_.data());
        lilv_instance_connect_port(instance_, lv2::kNotify, notify_.data());
        parameters_.fill(lv2::kParameterDefault);
        for (int n = 0; n < lv2::kNumParameterPorts; ++n)
            lilv_instance_connect_port(instance_, static_cast<std::uint32_t>(lv2::kFirstParameter + n),
                                       &parameters_[static_cast<std::size_t>(n)]);
        lv2_atom_forge_init(&forge_, w.mapFeature());
        lilv_instance_activate(instance_);
        if (workerMode_ == Worker::Thread) thread_ = std::thread([this] { workerLoop(); });
        clearMidi();
    }
    ~Lv2Instance() {
        if (thread_.joinable()) {
            {
                std::scoped_lock lock(mutex_);
                quit_ = true;
            }
            wake_.notify_all();
            thread_.join();
        }
        if (instance_ == nullptr) return;
        lilv_instance_deactivate(instance_);
        // What the plugin let go in its last block is freed before it goes.
        runJobs();
        lilv_instance_free(instance_);
    }
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool ok() const { return instance_ != nullptr; }
    LilvInstance* instance() const { return instance_; }
    float latency() const { return latency_; }
    void setLevel(float db) { level_ = db; }
    // Host parameter n (1..16), as the host's control for "Parameter n" sets it.
    void setParameter(int n, float v) { parameters_[static_cast<std::size_t>(n - 1)] = v; }
    float parameter(int n) const { return parameters_[static_cast<std::size_t>(n - 1)]; }

    // The instance's state as a host saves it: the plugin's own, with the values of the
    // parameter ports beside it (hosts keep control inputs themselves).
    LilvState* saveState() {
        return lilv_state_new_from_instance(w_.plugin(), instance_, w_.mapFeature(), nullptr, nullptr,
                                            nullptr, nullptr, &Lv2Instance::portValue, this, 0, nullptr);
    }
    void restoreState(const LilvState* state) {
        lilv_state_restore(state, instance_, &Lv2Instance::setPortValue, this, 0, nullptr);
    }
    std::string logText() {
        std::scoped_lock lock(mutex_);
        return log_text_;
    }

    // The next block's events: MIDI bytes, and patch:Set of the patch property.
    void clearMidi() {
        lv2_atom_forge_set_buffer(&forge_, midi_.data(), midi_.size());
        lv2_atom_forge_sequence_head(&forge_, &seq_, 0);
    }
    void addMidi(std::int64_t frame, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
        const std::uint8_t bytes[3] = {status, d1, d2};
        const std::uint32_t size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
        lv2_atom_forge_frame_time(&forge_, frame);
        lv2_atom_forge_atom(&forge_, size, w_.map(LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge_, bytes, size);
    }
    void addPatchPath(std::int64_t frame, const std::string& path) {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge_, frame);
        lv2_atom_forge_object(&forge_, &object, 0, w_.map(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge_, w_.map(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge_, w_.map(WW_LV2__patch));
        lv2_atom_forge_key(&forge_, w_.map(LV2_PATCH__value));
        lv2_atom_forge_path(&forge_, path.c_str(), static_cast<std::uint32_t>(path.size()));
        lv2_atom_forge_pop(&forge_, &object);
    }

    // Runs one block of `frames` with the events added since the last, appends the
    // outputs to `left` and `right` and counts what run() allocated. Then the worker's
    // jobs (after-run mode) and its answers, as a host does after run.
    void run(int frames, std::vector<float>& left, std::vector<float>& right) {
        reinterpret_cast<LV2_Atom_Sequence*>(notify_.data())->atom.size =
            static_cast<std::uint32_t>(notify_.size() - sizeof(LV2_Atom));
        AllocationWatch::count = 0;
        AllocationWatch::active = true;
        const auto start = std::chrono::steady_clock::now();
        lilv_instance_run(instance_, static_cast<std::uint32_t>(frames));
        lastRunNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count();
        AllocationWatch::active = false;
        allocationsInRun += AllocationWatch::count;
        left.insert(left.end(), left_.begin(), left_.begin() + frames);
        right.insert(right.end(), right_.begin(), right_.begin() + frames);
        if (workerMode_ == Worker::AfterRun) runJobs();
        deliverResponses();
        clearMidi();
    }

    // The patch path the plugin told in its last block's notify output (patch:Set), or
    // "(none)".
    std::string notifiedPath() {
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notify_.data());
        std::string path = "(none)";
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            if (ev->body.type != w_.map(LV2_ATOM__Object)) continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&ev->body);
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get(object, w_.map(LV2_PATCH__value), &value, 0);
            if (object->body.otype == w_.map(LV2_PATCH__Set) && value != nullptr)
                path = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
        }
        return path;
    }
    // Any atom for the next block (what a UI writes to the control input).
    void addAtom(std::int64_t frame, const LV2_Atom* atom) {
        lv2_atom_forge_frame_time(&forge_, frame);
        lv2_atom_forge_write(&forge_, atom, lv2_atom_total_size(atom));
    }
    // The atoms of the last block's notify output, whole.
    std::vector<std::vector<std::uint8_t>> notifyEvents() const {
        std::vector<std::vector<std::uint8_t>> events;
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(notify_.data());
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&ev->body);
            events.emplace_back(bytes, bytes + lv2_atom_total_size(&ev->body));
        }
        return events;
    }
    void addPatchGet(std::int64_t frame) {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge_, frame);
        lv2_atom_forge_object(&forge_, &object, 0, w_.map(LV2_PATCH__Get));
        lv2_atom_forge_pop(&forge_, &object);
    }

    // Waits until the worker thread has nothing left to do.
    void drainWorker() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

    // Waits for the worker and hands its answers to the plugin, as after a block.
    void deliver() {
        if (workerMode_ == Worker::AfterRun) runJobs();
        drainWorker();
        deliverResponses();
    }

    long allocationsInRun = 0;
    std::int64_t lastRunNs = 0;  // how long the last run() took

private:
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle h, std::uint32_t size,
                                          const void* data) {
        auto* self = static_cast<Lv2Instance*>(h);
        // A real host copies into a ring made in advance; the allocation here is the
        // test host's, not the plugin's.
        const bool was = AllocationWatch::active;
        AllocationWatch::active = false;
        {
            std::scoped_lock lock(self->mutex_);
            self->jobs_.emplace_back(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        }
        AllocationWatch::active = was;
        self->wake_.notify_all();
        return LV2_WORKER_SUCCESS;
    }
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle h, std::uint32_t size, const void* data) {
        auto* self = static_cast<Lv2Instance*>(h);
        std::scoped_lock lock(self->mutex_);
        self->responses_.emplace_back(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        return LV2_WORKER_SUCCESS;
    }
    void runJobs() {
        for (;;) {
            std::vector<char> job;
            {
                std::scoped_lock lock(mutex_);
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            workerIface_->work(lilv_instance_get_handle(instance_), &Lv2Instance::respond, this,
                               static_cast<std::uint32_t>(job.size()), job.data());
        }
    }
    void workerLoop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            if (quit_) return;
            std::vector<char> job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            workerIface_->work(lilv_instance_get_handle(instance_), &Lv2Instance::respond, this,
                               static_cast<std::uint32_t>(job.size()), job.data());
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) idle_.notify_all();
        }
    }
    void deliverResponses() {
        std::deque<std::vector<char>> answers;
        {
            std::scoped_lock lock(mutex_);
            answers.swap(responses_);
        }
        for (const auto& a : answers) {
            AllocationWatch::count = 0;
            AllocationWatch::active = true;
            workerIface_->work_response(lilv_instance_get_handle(instance_),
                                        static_cast<std::uint32_t>(a.size()), a.data());
            AllocationWatch::active = false;
            allocationsInRun += AllocationWatch::count;
        }
    }
    // The value of a parameter port by its symbol, param_1..param_16.
    float* parameterPort(const char* symbol) {
        int n = 0;
        if (std::sscanf(symbol, "param_%d", &n) != 1 || n < 1 || n > lv2::kNumParameterPorts) return nullptr;
        return &parameters_[static_cast<std::size_t>(n - 1)];
    }
    static const void* portValue(const char* symbol, void* self, std::uint32_t* size, std::uint32_t* type) {
        auto* me = static_cast<Lv2Instance*>(self);
        const float* v = me->parameterPort(symbol);
        *size = v != nullptr ? sizeof(float) : 0;
        *type = v != nullptr ? me->w_.map(LV2_ATOM__Float) : 0;
        return v;
    }
    // Hosts read the values back as the state's text gave them: float, double or integer.
    static void setPortValue(const char* symbol, void* self, const void* value, std::uint32_t size,
                             std::uint32_t type) {
        auto* me = static_cast<Lv2Instance*>(self);
        float* v = me->parameterPort(symbol);
        if (v == nullptr) return;
        if (type == me->w_.map(LV2_ATOM__Float) && size == sizeof(float))
            std::memcpy(v, value, sizeof(float));
        else if (type == me->w_.map(LV2_ATOM__Double) && size == sizeof(double))
            *v = static_cast<float>(*static_cast<const double*>(value));
        else if (type == me->w_.map(LV2_ATOM__Int) && size == sizeof(std::int32_t))
            *v = static_cast<float>(*static_cast<const std::int32_t*>(value));
    }
    static int logVPrintf(LV2_Log_Handle h, LV2_URID, const char* format, va_list args) {
        char text[2048];
        const int n = std::vsnprintf(text, sizeof text, format, args);
        auto* self = static_cast<Lv2Instance*>(h);
        std::scoped_lock lock(self->mutex_);
        self->log_text_ += text;
        return n;
    }
    static int logPrintf(LV2_Log_Handle h, LV2_URID type, const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int n = logVPrintf(h, type, format, args);
        va_end(args);
        return n;
    }

    Lv2World& w_;
    Worker workerMode_;
    LV2_Worker_Schedule schedule_{};
    LV2_Log_Log log_{};
    LV2_Feature features_[4]{};
    const LV2_Feature* featureList_[5]{};
    LilvInstance* instance_ = nullptr;
    const LV2_Worker_Interface* workerIface_ = nullptr;
    std::vector<float> left_, right_;
    std::vector<std::uint8_t> midi_, notify_;
    float level_ = 0.0f;
    float latency_ = -1.0f;
    std::array<float, lv2::kNumParameterPorts> parameters_{};
    LV2_Atom_Forge forge_{};
    LV2_Atom_Forge_Frame seq_{};

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::vector<char>> jobs_, responses_;
    std::string log_text_;
    bool quit_ = false;
    bool busy_ = false;
    std::thread thread_;
};

}  // namespace ww::test
