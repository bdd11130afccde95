// JACK clients of the end-to-end tests that measure latency as a musician hears it:
//   - ProbeSender ("ww-sender"): a MIDI output port "out" and an audio output port
//     "click"; once armed it sends its messages at their frames counted from the start of
//     the next period, and a click (one frame at 1.0) on the frame of every note-on;
//   - Recorder ("ww-recorder"): audio inputs "left", "right" and "click", kept in memory
//     in the same cycles from activation on (a disk thread on a busy machine would turn
//     a file into noise).
// The click and the instrument reach the recorder in the same cycles, so the frames from
// a click to the sound it started are the latency, whatever the server's clock did.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ww::test {

class Recorder {
public:
    static constexpr std::size_t kMaxFrames = 48000 * 30;

    explicit Recorder(const std::string& server)
        : left_(kMaxFrames), right_(kMaxFrames), click_(kMaxFrames) {
        jack_status_t status{};
        client_ = jack_client_open("ww-recorder", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                   &status, server.c_str());
        if (client_ == nullptr) return;
        in_[0] = jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        in_[1] = jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        in_[2] = jack_port_register(client_, "click", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Recorder::process, this);
        jack_set_xrun_callback(
            client_, [](void* self) { static_cast<Recorder*>(self)->xruns_.fetch_add(1); return 0; }, this);
        if (in_[0] == nullptr || in_[1] == nullptr || in_[2] == nullptr || jack_activate(client_) != 0) close();
    }
    ~Recorder() { close(); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    bool ok() const { return client_ != nullptr; }
    jack_client_t* client() const { return client_; }
    // 0 left, 1 right, 2 click.
    std::string portName(int i) const { return jack_port_name(in_[i]); }

    void close() {
        if (client_ == nullptr) return;
        jack_deactivate(client_);
        jack_client_close(client_);
        client_ = nullptr;
    }
    // After close: each channel as it came.
    std::vector<float> left() const { return kept(left_); }
    std::vector<float> right() const { return kept(right_); }
    std::vector<float> click() const { return kept(click_); }
    // While recording: the right channel's latest frame.
    float lastRight() const {
        const std::size_t n = frames_.load(std::memory_order_acquire);
        return n == 0 ? 0.0f : right_[n - 1];
    }
    // The cycles some client did not finish in time: on a busy machine the server then
    // goes on without it, and whatever that client sends or takes from there on moves by
    // a period.
    int xruns() const { return xruns_.load(); }
    // The server's frame time of the first frame kept.
    jack_nframes_t firstFrameTime() const { return firstFrameTime_.load(std::memory_order_acquire); }
    // After close: the frames as 16-bit values, or what was not a 16-bit value as 99999.
    std::vector<std::int32_t> values() const {
        const std::size_t n = frames_.load(std::memory_order_acquire);
        std::vector<std::int32_t> v;
        for (std::size_t i = 0; i < n; ++i)
            for (float f : {left_[i], right_[i]}) {
                const float scaled = f * 32768.0f;
                v.push_back(scaled == std::nearbyint(scaled) && std::abs(scaled) <= 32768.0f
                                ? static_cast<std::int32_t>(scaled)
                                : 99999);
            }
        return v;
    }

private:
    std::vector<float> kept(const std::vector<float>& channel) const {
        return {channel.begin(),
                channel.begin() + static_cast<std::ptrdiff_t>(frames_.load(std::memory_order_acquire))};
    }
    static int process(jack_nframes_t n, void* self) {
        auto* r = static_cast<Recorder*>(self);
        const std::size_t at = r->frames_.load(std::memory_order_relaxed);
        if (at == 0) r->firstFrameTime_.store(jack_last_frame_time(r->client_), std::memory_order_release);
        const std::size_t take = std::min<std::size_t>(n, kMaxFrames - at);
        std::vector<float>* into[3] = {&r->left_, &r->right_, &r->click_};
        for (int c = 0; c < 3; ++c) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(r->in_[c], n));
            std::copy(in, in + take, into[c]->begin() + static_cast<std::ptrdiff_t>(at));
        }
        r->frames_.store(at + take, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_[3] = {nullptr, nullptr, nullptr};
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float> click_;
    std::atomic<std::size_t> frames_{0};
    std::atomic<jack_nframes_t> firstFrameTime_{0};
    std::atomic<int> xruns_{0};
};

class ProbeSender {
public:
    struct Message {
        jack_nframes_t at;
        std::uint8_t status, data1, data2;
    };

    ProbeSender(const std::string& server, std::vector<Message> messages) : messages_(std::move(messages)) {
        jack_status_t status{};
        client_ = jack_client_open("ww-sender", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                   &status, server.c_str());
        if (client_ == nullptr) return;
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        click_ = jack_port_register(client_, "click", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &ProbeSender::process, this);
        if (out_ == nullptr || click_ == nullptr || jack_activate(client_) != 0) close();
    }
    ~ProbeSender() { close(); }
    ProbeSender(const ProbeSender&) = delete;
    ProbeSender& operator=(const ProbeSender&) = delete;

    bool ok() const { return client_ != nullptr; }
    // Our click into the recorder's click input.
    bool connectClick(const Recorder& recorder) {
        return jack_connect(client_, jack_port_name(click_), recorder.portName(2).c_str()) == 0;
    }
    void arm() { armed_.store(true); }
    bool done() const { return sent_.load() == messages_.size(); }
    // The frame time the messages' frames count from, once armed and started.
    jack_nframes_t base() const { return base_.load(); }
    const std::vector<Message>& messages() const { return messages_; }
    void close() {
        if (client_ == nullptr) return;
        jack_deactivate(client_);
        jack_client_close(client_);
        client_ = nullptr;
    }

private:
    static int process(jack_nframes_t n, void* self) {
        auto* s = static_cast<ProbeSender*>(self);
        void* buffer = jack_port_get_buffer(s->out_, n);
        auto* click = static_cast<float*>(jack_port_get_buffer(s->click_, n));
        jack_midi_clear_buffer(buffer);
        std::fill(click, click + n, 0.0f);
        if (!s->armed_.load()) return 0;
        const jack_nframes_t start = jack_last_frame_time(s->client_);
        if (!s->started_) {
            s->started_ = true;
            s->base_.store(start);
        }
        std::size_t next = s->sent_.load();
        for (; next < s->messages_.size(); ++next) {
            const Message& m = s->messages_[next];
            const jack_nframes_t offset = s->base_.load() + m.at - start;  // wraps with the clock
            if (offset >= n) break;
            if (unsigned char* data = jack_midi_event_reserve(buffer, offset, 3)) {
                data[0] = m.status;
                data[1] = m.data1;
                data[2] = m.data2;
            }
            if ((m.status & 0xF0) == 0x90 && m.data2 > 0) click[offset] = 1.0f;
        }
        s->sent_.store(next);
        return 0;
    }

    std::vector<Message> messages_;
    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* click_ = nullptr;
    std::atomic<bool> armed_{false};
    bool started_ = false;  // process callback only
    std::atomic<jack_nframes_t> base_{0};
    std::atomic<std::size_t> sent_{0};
};

// The frames from each click to the first frame after it where `gate` reaches half the
// height of a full gate (16383 / 32768): one entry per click, -1 where no sound followed
// before the next click.
inline std::vector<long> clickOnsets(const std::vector<float>& click, const std::vector<float>& gate) {
    constexpr float kHalf = 16383.0f / 32768.0f / 2;
    std::vector<std::size_t> clicks;
    for (std::size_t i = 0; i < click.size(); ++i)
        if (click[i] > 0.5f) clicks.push_back(i);
    std::vector<long> onsets;
    for (std::size_t c = 0; c < clicks.size(); ++c) {
        const std::size_t end = c + 1 < clicks.size() ? clicks[c + 1] : gate.size();
        long onset = -1;
        for (std::size_t i = clicks[c]; i < end && i < gate.size(); ++i)
            if (gate[i] >= kHalf) {
                onset = static_cast<long>(i - clicks[c]);
                break;
            }
        onsets.push_back(onset);
    }
    return onsets;
}

}  // namespace ww::test
