// The latency a musician hears, on the JACK server that runs (JACK_DEFAULT_SERVER): a
// probe client ("ww-sender") sends a note with a click on the same frame, every half
// 1.2 seconds (room for the slowest player), and a recorder of our own takes the click and the player's sound in the same
// cycles, into memory. The player is started by the caller with --midi-in ww-sender
// (wirewright-cli play tests/audio/midi_sine.wrp, whose right channel is the key's gate)
// while this program waits for its ports; bench/jack_latency.sh does both.
//
//   jack_onset [--client wirewright] [--notes 5] [--wait 2]
// Prints the frames from each click to the sound it started, and their range in ms.
#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/jack_probe.h"

int main(int argc, char** argv) {
    using namespace std::chrono_literals;
    std::string client = "wirewright";
    int notes = 5;
    double wait = 2;
    for (int a = 1; a + 1 < argc; a += 2) {
        if (std::strcmp(argv[a], "--client") == 0) client = argv[a + 1];
        if (std::strcmp(argv[a], "--notes") == 0) notes = std::atoi(argv[a + 1]);
        if (std::strcmp(argv[a], "--wait") == 0) wait = std::atof(argv[a + 1]);
    }
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    const std::string name = server != nullptr ? server : "default";
    jack_set_error_function([](const char*) {});
    ww::test::Recorder recorder(name);
    std::vector<ww::test::ProbeSender::Message> messages;
    const jack_nframes_t rate = recorder.ok() ? jack_get_sample_rate(recorder.client()) : 48000;
    const jack_nframes_t period = recorder.ok() ? jack_get_buffer_size(recorder.client()) : 0;
    for (int i = 0; i < notes; ++i) {
        // 1.2 s apart, each on another frame of the period.
        const auto at = static_cast<jack_nframes_t>(i * (rate * 6 / 5 + 37));
        messages.push_back({at, 0x90, 69, 100});
        messages.push_back({at + rate / 8, 0x80, 69, 0});
    }
    ww::test::ProbeSender sender(name, messages);
    if (!recorder.ok() || !sender.ok() || !sender.connectClick(recorder)) {
        std::fprintf(stderr, "jack_onset: no JACK server to work with\n");
        return 1;
    }
    bool connected = false;
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end && !connected;) {
        connected = jack_connect(recorder.client(), (client + ":left").c_str(), recorder.portName(0).c_str()) == 0 &&
                    jack_connect(recorder.client(), (client + ":right").c_str(), recorder.portName(1).c_str()) == 0;
        if (!connected) std::this_thread::sleep_for(5ms);
    }
    if (!connected) {
        std::fprintf(stderr, "jack_onset: %s:left and :right did not come\n", client.c_str());
        return 1;
    }
    // The player starts its transport, and its sound, a little after its ports come.
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    sender.arm();
    while (!sender.done()) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(1500ms);
    recorder.close();
    const std::vector<long> onsets = ww::test::clickOnsets(recorder.click(), recorder.right());
    std::vector<long> heard;
    for (long o : onsets)
        if (o >= 0) heard.push_back(o);
    std::printf("period %u frames at %u Hz; onsets:", period, rate);
    for (long o : onsets) std::printf(" %ld", o);
    if (heard.empty()) {
        std::printf("\nno note was heard\n");
        return 1;
    }
    const auto [low, high] = std::minmax_element(heard.begin(), heard.end());
    std::printf("\n%zu of %zu notes heard, %ld to %ld frames (%.1f to %.1f ms); %d xruns\n", heard.size(),
                onsets.size(), *low, *high, *low * 1000.0 / rate, *high * 1000.0 / rate, recorder.xruns());
    return 0;
}
