// The LV2 instrument: the plugin's entry points over Program (patches, built in the
// worker) and Renderer (the engine at the host's rate).
//
// Threads, as LV2 names them:
//   instantiation  instantiate, cleanup, state restore: may allocate;
//   audio          run and work_response: never allocate, lock, read files or wait;
//   worker         work: reads and parses patch files, frees what the audio thread
//                  let go; state save may run beside it.
// A new patch travels as a whole Program: built by the worker, installed by the audio
// thread at the start of a block, and sent back to the worker to be freed.
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/log/logger.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "audio/core/LiveMidi.h"
#include "engine/midi_learn.h"
#include "lv2/Program.h"
#include "lv2/Renderer.h"
#include "lv2/uris.h"

namespace ww::lv2 {
namespace {

static_assert(kNumParameterPorts == kNumHostParameters);

struct Urids {
    LV2_URID atomPath, atomObject, atomString, atomUrid, atomInt, midiEvent, patchSet, patchGet,
        patchProperty, patchValue, patch, patchText, textPart, offset, total, serial;

    explicit Urids(LV2_URID_Map* map) {
        auto m = [map](const char* uri) { return map->map(map->handle, uri); };
        atomPath = m(LV2_ATOM__Path);
        atomObject = m(LV2_ATOM__Object);
        atomString = m(LV2_ATOM__String);
        atomUrid = m(LV2_ATOM__URID);
        atomInt = m(LV2_ATOM__Int);
        midiEvent = m(LV2_MIDI__MidiEvent);
        patchSet = m(LV2_PATCH__Set);
        patchGet = m(LV2_PATCH__Get);
        patchProperty = m(LV2_PATCH__property);
        patchValue = m(LV2_PATCH__value);
        patch = m(WW_LV2__patch);
        patchText = m(WW_LV2__patchText);
        textPart = m(WW_LV2__TextPart);
        offset = m(WW_LV2__offset);
        total = m(WW_LV2__total);
        serial = m(WW_LV2__serial);
    }
};

// What run() asks of the worker, and what the worker answers. Copied byte for byte by
// the host's worker queue.
enum class Job : std::uint32_t { Load, Check, Free };
constexpr std::size_t kMaxPath = 4096;
struct JobMessage {
    Job job;
    Program* program;  // Free: the program to delete
    std::uint32_t pathLength;
    char path[kMaxPath];  // Load: the file; only pathLength bytes travel
};
constexpr std::size_t kJobHeader = offsetof(JobMessage, path);
struct Response {
    Program* program;
};

// How often run() asks the worker to look at the loaded file: twice a second.
constexpr double kCheckSeconds = 0.5;

class Instrument {
public:
    Instrument(double rate, LV2_URID_Map* map, LV2_Worker_Schedule* schedule, LV2_Log_Log* log)
        : urids_(map), schedule_(schedule), checkFrames_(static_cast<std::uint64_t>(rate * kCheckSeconds)) {
        lv2_log_logger_init(&logger_, map, log);
        lv2_atom_forge_init(&forge_, map);
    }
    ~Instrument() {
        delete restored_.exchange(nullptr);
        delete incoming_;
        for (Program* p : toFree_) delete p;
    }

    bool start(double rate) {
        std::string error;
        if (!renderer_.open(rate, error)) {
            lv2_log_error(&logger_, "Wirewright: %s\n", error.c_str());
            return false;
        }
        LoadOutcome built = loadPatchText(std::string(defaultPatchText()));
        if (!built.program) {
            lv2_log_error(&logger_, "Wirewright: the built-in patch: %s\n", built.error.c_str());
            return false;
        }
        current_ = std::move(built.program);
        remember(*current_);
        parametersSeen_.fill(std::numeric_limits<float>::quiet_NaN());
        return true;
    }

    void connect(std::uint32_t port, void* data) {
        switch (port) {
            case kMidiIn: midiIn_ = static_cast<const LV2_Atom_Sequence*>(data); break;
            case kOutLeft: left_ = static_cast<float*>(data); break;
            case kOutRight: right_ = static_cast<float*>(data); break;
            case kLevel: level_ = static_cast<const float*>(data); break;
            case kLatency: latency_ = static_cast<float*>(data); break;
            case kNotify: notify_ = static_cast<LV2_Atom_Sequence*>(data); break;
            default:
                if (port >= kFirstParameter && port < kNumPorts)
                    parameters_[port - kFirstParameter] = static_cast<const float*>(data);
                break;
        }
    }

    void run(std::uint32_t frames) noexcept;
    LV2_Worker_Status work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                           std::uint32_t size, const void* data);
    LV2_Worker_Status workResponse(std::uint32_t size, const void* body) noexcept;
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle,
                          const LV2_Feature* const* features);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                             const LV2_Feature* const* features);

private:
    // Audio thread.
    void takeNewProgram() noexcept;
    bool dispose(Program* p) noexcept;
    void handleObject(const LV2_Atom_Object* object, std::int64_t frame) noexcept;
    void tellPatch(std::int64_t frame) noexcept;
    void tellTextPart(std::int64_t frame, std::int64_t offset) noexcept;
    // Host parameters moved since the last block (all of them for a new patch): their
    // events, on the block's first frame, into events_; how many.
    std::size_t followParameters() noexcept;
    // The host's log takes traces from the audio thread; without one, nothing is said
    // there (the fallback would write to stderr).
    void traceFromRun(const char* text) noexcept {
        if (logger_.log != nullptr) lv2_log_trace(&logger_, "%s", text);
    }
    // Worker side: what a successful load makes the session's patch.
    void remember(const Program& p);
    void watch(const std::string& path, FileStamp stamp);

    Urids urids_;
    LV2_Worker_Schedule* schedule_;
    LV2_Log_Logger logger_{};
    LV2_Atom_Forge forge_{};
    LV2_Atom_Forge_Frame notifyFrame_{};  // this block's sequence on the notify port
    Renderer renderer_;

    const LV2_Atom_Sequence* midiIn_ = nullptr;
    float* left_ = nullptr;
    float* right_ = nullptr;
    const float* level_ = nullptr;
    float* latency_ = nullptr;
    LV2_Atom_Sequence* notify_ = nullptr;
    std::array<const float*, kNumParameterPorts> parameters_{};

    // --- Audio thread.
    std::unique_ptr<Program> current_;
    Program* incoming_ = nullptr;        // answered by the worker, installed at the next block
    std::array<Program*, 16> toFree_{};  // let go, not yet taken by the worker's queue
    std::array<MidiEvent, Renderer::kMaxEvents> events_{};
    float levelSeen_ = 0.0f;
    float gain_ = 1.0f;
    std::uint64_t sinceCheck_ = 0;
    std::uint64_t checkFrames_;
    bool tellPending_ = false;
    std::int32_t serial_ = 0;  // counts the patches installed (the editor UI's text parts name it)
    // The parameter values the knobs were last set to; NaN: set them at the next block
    // (a new patch takes the host's values, not its own knob positions).
    std::array<float, kNumParameterPorts> parametersSeen_{};

    // --- From state restore (instantiation thread) to the audio thread.
    std::atomic<Program*> restored_{nullptr};

    // --- Worker and state: what a session saves, and the file watched for saves.
    std::mutex sessionMutex_;
    std::string sessionText_;
    std::string sessionPath_;
    std::string watchedPath_;
    FileStamp watchedStamp_;
};

void Instrument::remember(const Program& p) {
    std::scoped_lock lock(sessionMutex_);
    sessionText_ = p.text;
    sessionPath_ = p.path;
}

void Instrument::watch(const std::string& path, FileStamp stamp) {
    std::scoped_lock lock(sessionMutex_);
    watchedPath_ = path;
    watchedStamp_ = stamp;
}

bool Instrument::dispose(Program* p) noexcept {
    if (p == nullptr) return true;
    JobMessage m{Job::Free, p, 0, {}};
    if (schedule_->schedule_work(schedule_->handle, kJobHeader, &m) == LV2_WORKER_SUCCESS) return true;
    for (Program*& slot : toFree_)
        if (slot == nullptr) {
            slot = p;
            return true;
        }
    return false;
}

void Instrument::takeNewProgram() noexcept {
    // What the worker's queue had no room for last time goes first.
    for (Program*& slot : toFree_) {
        if (slot == nullptr) continue;
        JobMessage m{Job::Free, slot, 0, {}};
        if (schedule_->schedule_work(schedule_->handle, kJobHeader, &m) != LV2_WORKER_SUCCESS) break;
        slot = nullptr;
    }
    if (Program* r = restored_.exchange(nullptr, std::memory_order_acquire)) {
        if (dispose(incoming_)) {
            incoming_ = r;
        } else {
            // No room to let the older one go: the session's patch waits for the next
            // block, unless a newer one came meanwhile.
            Program* none = nullptr;
            if (!restored_.compare_exchange_strong(none, r, std::memory_order_acq_rel)) dispose(r);
        }
    }
    if (incoming_ == nullptr) return;
    Program* old = current_.release();
    current_.reset(incoming_);
    incoming_ = nullptr;
    if (!dispose(old)) {
        // Nowhere to put the old one: keep playing it and try again next block.
        incoming_ = current_.release();
        current_.reset(old);
        return;
    }
    tellPending_ = true;
    ++serial_;
    parametersSeen_.fill(std::numeric_limits<float>::quiet_NaN());
}

std::size_t Instrument::followParameters() noexcept {
    std::size_t count = 0;
    ControllerLinks& links = current_->synth->controllerLinks();
    for (int p = 0; p < kNumParameterPorts; ++p) {
        const float v = parameters_[p] != nullptr ? *parameters_[p] : kParameterDefault;
        // A NaN seen never equals: the knobs are set.
        if (v == parametersSeen_[p]) continue;
        parametersSeen_[p] = v;
        links.setParameterValue(p + 1, parameterControlValue(v));
        events_[count++] = {0, kHostParameterStatus, static_cast<std::uint8_t>(p + 1), 0};
    }
    return count;
}

void Instrument::handleObject(const LV2_Atom_Object* object, std::int64_t frame) noexcept {
    if (object->body.otype == urids_.patchGet) {
        const LV2_Atom* property = nullptr;
        const LV2_Atom* offset = nullptr;
        lv2_atom_object_get(object, urids_.patchProperty, &property, urids_.offset, &offset, 0);
        if (property != nullptr && property->type == urids_.atomUrid &&
            reinterpret_cast<const LV2_Atom_URID*>(property)->body == urids_.patchText) {
            const bool hasOffset = offset != nullptr && offset->type == urids_.atomInt;
            tellTextPart(frame, hasOffset ? reinterpret_cast<const LV2_Atom_Int*>(offset)->body : 0);
        } else {
            tellPatch(frame);
        }
        return;
    }
    if (object->body.otype != urids_.patchSet) return;
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(object, urids_.patchProperty, &property, urids_.patchValue, &value, 0);
    if (property == nullptr || property->type != urids_.atomUrid ||
        reinterpret_cast<const LV2_Atom_URID*>(property)->body != urids_.patch)
        return;
    if (value == nullptr || value->type != urids_.atomPath) {
        traceFromRun("Wirewright: the patch property takes a file path\n");
        return;
    }
    const char* path = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
    const std::size_t length = strnlen(path, value->size);
    if (length == 0 || length >= kMaxPath) return;
    JobMessage m{Job::Load, nullptr, static_cast<std::uint32_t>(length), {}};
    std::memcpy(m.path, path, length);
    if (schedule_->schedule_work(schedule_->handle, static_cast<std::uint32_t>(kJobHeader + length), &m) !=
        LV2_WORKER_SUCCESS)
        traceFromRun("Wirewright: the worker is busy; the patch was not loaded\n");
}

void Instrument::tellPatch(std::int64_t frame) noexcept {
    if (notify_ == nullptr || current_ == nullptr) return;
    LV2_Atom_Forge_Frame object;
    if (lv2_atom_forge_frame_time(&forge_, frame) == 0) return;
    lv2_atom_forge_object(&forge_, &object, 0, urids_.patchSet);
    lv2_atom_forge_key(&forge_, urids_.patchProperty);
    lv2_atom_forge_urid(&forge_, urids_.patch);
    lv2_atom_forge_key(&forge_, urids_.patchValue);
    lv2_atom_forge_path(&forge_, current_->path.c_str(), static_cast<std::uint32_t>(current_->path.size()));
    lv2_atom_forge_pop(&forge_, &object);
}

void Instrument::tellTextPart(std::int64_t frame, std::int64_t offset) noexcept {
    if (notify_ == nullptr || current_ == nullptr) return;
    const std::string& text = current_->text;
    const std::size_t at =
        static_cast<std::size_t>(std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(text.size())));
    const std::size_t n = std::min<std::size_t>(text.size() - at, kTextPartBytes);
    // Without room on the port nothing goes out; the editor asks again.
    if (forge_.offset + n + 256 > forge_.size) return;
    LV2_Atom_Forge_Frame object;
    if (lv2_atom_forge_frame_time(&forge_, frame) == 0) return;
    lv2_atom_forge_object(&forge_, &object, 0, urids_.textPart);
    lv2_atom_forge_key(&forge_, urids_.offset);
    lv2_atom_forge_int(&forge_, static_cast<std::int32_t>(at));
    lv2_atom_forge_key(&forge_, urids_.total);
    lv2_atom_forge_int(&forge_, static_cast<std::int32_t>(text.size()));
    lv2_atom_forge_key(&forge_, urids_.serial);
    lv2_atom_forge_int(&forge_, serial_);
    lv2_atom_forge_key(&forge_, urids_.patchValue);
    lv2_atom_forge_string(&forge_, text.data() + at, static_cast<std::uint32_t>(n));
    lv2_atom_forge_pop(&forge_, &object);
}

void Instrument::run(std::uint32_t frames) noexcept {
    if (notify_ != nullptr) {
        const std::uint32_t room = notify_->atom.size;
        lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<std::uint8_t*>(notify_), room);
        lv2_atom_forge_sequence_head(&forge_, &notifyFrame_, 0);
    }
    takeNewProgram();
    if (tellPending_) {
        tellPatch(0);
        tellPending_ = false;
    }

    const float level = level_ != nullptr ? *level_ : 0.0f;
    if (level != levelSeen_) {
        levelSeen_ = level;
        // 0 dB is exactly 1: the samples leave as the engine made them.
        gain_ = level == 0.0f ? 1.0f : std::pow(10.0f, std::clamp(level, -60.0f, 12.0f) / 20.0f);
    }

    // A parameter moved since the last block turns its knobs on this block's first frame,
    // in the engine's event path, where a MIDI controller turns a learned knob.
    std::size_t count = followParameters();
    if (midiIn_ != nullptr) {
        LV2_ATOM_SEQUENCE_FOREACH(midiIn_, ev) {
            const std::int64_t at = std::clamp<std::int64_t>(ev->time.frames, 0, frames > 0 ? frames - 1 : 0);
            if (ev->body.type == urids_.midiEvent) {
                const auto* bytes = static_cast<const unsigned char*>(LV2_ATOM_BODY_CONST(&ev->body));
                if (!LiveMidiSource::passes(bytes, ev->body.size) || count == events_.size()) continue;
                MidiEvent e;
                e.frame = static_cast<std::uint32_t>(at);
                e.status = bytes[0];
                e.data1 = ev->body.size > 1 ? bytes[1] : 0;
                e.data2 = ev->body.size > 2 ? bytes[2] : 0;
                events_[count++] = e;
            } else if (ev->body.type == urids_.atomObject) {
                handleObject(reinterpret_cast<const LV2_Atom_Object*>(&ev->body), at);
            }
        }
    }

    if (frames > 0 && left_ != nullptr && right_ != nullptr)
        renderer_.render(*current_->synth, std::span<const MidiEvent>(events_.data(), count), left_, right_,
                         static_cast<int>(frames), gain_);

    sinceCheck_ += frames;
    if (sinceCheck_ >= checkFrames_) {
        JobMessage m{Job::Check, nullptr, 0, {}};
        if (schedule_->schedule_work(schedule_->handle, kJobHeader, &m) == LV2_WORKER_SUCCESS)
            sinceCheck_ = 0;
    }
    if (latency_ != nullptr) *latency_ = static_cast<float>(renderer_.latency());
    if (notify_ != nullptr) lv2_atom_forge_pop(&forge_, &notifyFrame_);
}

LV2_Worker_Status Instrument::work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                                   std::uint32_t size, const void* data) {
    if (size < kJobHeader) return LV2_WORKER_ERR_UNKNOWN;
    JobMessage m;
    std::memcpy(&m, data, std::min<std::size_t>(size, sizeof m));
    std::string path;
    switch (m.job) {
        case Job::Free: delete m.program; return LV2_WORKER_SUCCESS;
        case Job::Load:
            path.assign(m.path, std::min<std::size_t>(m.pathLength, size - kJobHeader));
            // The file chosen last is the one watched, even when it could not be read:
            // fixing it and saving loads it then.
            watch(path, fileStamp(path));
            break;
        case Job::Check: {
            std::scoped_lock lock(sessionMutex_);
            if (watchedPath_.empty()) return LV2_WORKER_SUCCESS;
            const FileStamp now = fileStamp(watchedPath_);
            if (now == watchedStamp_) return LV2_WORKER_SUCCESS;
            watchedStamp_ = now;
            path = watchedPath_;
            break;
        }
        default: return LV2_WORKER_ERR_UNKNOWN;
    }
    LoadOutcome built = loadPatchFile(path);
    if (!built.program) {
        lv2_log_error(&logger_, "Wirewright: %s: %s\n", path.c_str(), built.error.c_str());
        return LV2_WORKER_SUCCESS;
    }
    if (!built.warning.empty())
        lv2_log_warning(&logger_, "Wirewright: %s: %s\n", path.c_str(), built.warning.c_str());
    lv2_log_note(&logger_, "Wirewright: loaded %s\n", path.c_str());
    remember(*built.program);
    Response r{built.program.get()};
    if (respond(handle, sizeof r, &r) != LV2_WORKER_SUCCESS) {
        lv2_log_error(&logger_, "Wirewright: %s was read but could not be handed over\n", path.c_str());
        return LV2_WORKER_ERR_NO_SPACE;
    }
    built.program.release();  // the audio thread's now
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status Instrument::workResponse(std::uint32_t size, const void* body) noexcept {
    if (size != sizeof(Response)) return LV2_WORKER_ERR_UNKNOWN;
    Response r;
    std::memcpy(&r, body, sizeof r);
    // Two answers before a block: the newer one wins.
    if (incoming_ != nullptr && !dispose(incoming_)) {
        dispose(r.program);
        return LV2_WORKER_SUCCESS;
    }
    incoming_ = r.program;
    return LV2_WORKER_SUCCESS;
}

template <class T>
const T* findFeature(const LV2_Feature* const* features, const char* uri) {
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, uri) == 0) return static_cast<const T*>(features[i]->data);
    return nullptr;
}

// A path the host's map-path feature made, as a string, given back to the host (or,
// without its free-path feature, to free); `otherwise` when the host made none.
std::string takeHostPath(char* made, const LV2_Feature* const* features, std::string otherwise) {
    if (made == nullptr) return otherwise;
    std::string path = made;
    if (const auto* freePath = findFeature<LV2_State_Free_Path>(features, LV2_STATE__freePath))
        freePath->free_path(freePath->handle, made);
    else
        std::free(made);
    return path;
}

LV2_State_Status Instrument::save(LV2_State_Store_Function store, LV2_State_Handle handle,
                                  const LV2_Feature* const* features) {
    std::string text, path;
    {
        std::scoped_lock lock(sessionMutex_);
        text = sessionText_;
        path = sessionPath_;
    }
    const std::uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    LV2_State_Status status =
        store(handle, urids_.patchText, text.c_str(), text.size() + 1, urids_.atomString, flags);
    if (status != LV2_STATE_SUCCESS || path.empty()) return status;
    // The file too, so that saves to it go on being heard after the session reopens.
    const auto* mapPath = findFeature<LV2_State_Map_Path>(features, LV2_STATE__mapPath);
    const std::string stored = takeHostPath(
        mapPath != nullptr ? mapPath->abstract_path(mapPath->handle, path.c_str()) : nullptr, features, path);
    return store(handle, urids_.patch, stored.c_str(), stored.size() + 1, urids_.atomPath, flags);
}

LV2_State_Status Instrument::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                     const LV2_Feature* const* features) {
    std::size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    std::string path;
    if (const void* value = retrieve(handle, urids_.patch, &size, &type, &flags);
        value != nullptr && type == urids_.atomPath) {
        const char* stored = static_cast<const char*>(value);
        const auto* mapPath = findFeature<LV2_State_Map_Path>(features, LV2_STATE__mapPath);
        path = takeHostPath(mapPath != nullptr ? mapPath->absolute_path(mapPath->handle, stored) : nullptr,
                            features, std::string(stored, strnlen(stored, size)));
    }
    LoadOutcome built;
    const void* text = retrieve(handle, urids_.patchText, &size, &type, &flags);
    if (text != nullptr && type == urids_.atomString) {
        // The string's own terminator ends it; a NUL before that would cut the patch.
        std::string_view chars(static_cast<const char*>(text), size);
        while (!chars.empty() && chars.back() == '\0') chars.remove_suffix(1);
        if (const std::size_t nul = chars.find('\0'); nul != std::string_view::npos)
            built.error = "the patch text holds a NUL byte (at byte " + std::to_string(nul) + ")";
        else
            built = loadPatchText(std::string(chars), path, fileStamp(path));
    } else if (!path.empty()) {
        built = loadPatchFile(path);  // a session that kept only the file
    } else {
        return LV2_STATE_SUCCESS;  // nothing of ours: the playing patch stays
    }
    if (!built.program) {
        lv2_log_error(&logger_, "Wirewright: the session's patch: %s; the playing patch stays\n",
                      built.error.c_str());
        return LV2_STATE_ERR_UNKNOWN;
    }
    // The text is what plays; the file is watched from here on, and a save to it is heard.
    watch(path, built.program->stamp);
    remember(*built.program);
    delete restored_.exchange(built.program.release(), std::memory_order_acq_rel);
    return LV2_STATE_SUCCESS;
}

// --- The C entry points.

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    auto* map = const_cast<LV2_URID_Map*>(findFeature<LV2_URID_Map>(features, LV2_URID__map));
    auto* schedule =
        const_cast<LV2_Worker_Schedule*>(findFeature<LV2_Worker_Schedule>(features, LV2_WORKER__schedule));
    auto* log = const_cast<LV2_Log_Log*>(findFeature<LV2_Log_Log>(features, LV2_LOG__log));
    if (map == nullptr || schedule == nullptr) return nullptr;
    auto instrument = std::make_unique<Instrument>(rate, map, schedule, log);
    if (!instrument->start(rate)) return nullptr;
    return instrument.release();
}

void connectPort(LV2_Handle h, std::uint32_t port, void* data) {
    static_cast<Instrument*>(h)->connect(port, data);
}
void run(LV2_Handle h, std::uint32_t frames) { static_cast<Instrument*>(h)->run(frames); }
void cleanup(LV2_Handle h) { delete static_cast<Instrument*>(h); }

LV2_Worker_Status work(LV2_Handle h, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle,
                       std::uint32_t size, const void* data) {
    return static_cast<Instrument*>(h)->work(respond, handle, size, data);
}
LV2_Worker_Status workResponse(LV2_Handle h, std::uint32_t size, const void* body) {
    return static_cast<Instrument*>(h)->workResponse(size, body);
}
LV2_State_Status save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t,
                      const LV2_Feature* const* features) {
    return static_cast<Instrument*>(h)->save(store, handle, features);
}
LV2_State_Status restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         std::uint32_t, const LV2_Feature* const* features) {
    return static_cast<Instrument*>(h)->restore(retrieve, handle, features);
}

const void* extensionData(const char* uri) {
    static const LV2_Worker_Interface worker = {work, workResponse, nullptr};
    static const LV2_State_Interface state = {save, restore};
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    return nullptr;
}

const LV2_Descriptor descriptor = {WW_LV2_URI, instantiate, connectPort, nullptr,
                                   run,        nullptr,     cleanup,     extensionData};

}  // namespace
}  // namespace ww::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &ww::lv2::descriptor : nullptr;
}
