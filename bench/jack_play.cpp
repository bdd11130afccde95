// Plays a patch through the audio stream on a sound device, as wirewright-cli play does,
// and reports what the hand-over did: the device's underruns, the audio thread's share of
// one core, and the worst delay from a completion notice to the start of its refill.
// bench/jack_xruns.sh runs it on a JACK server of its own.
//
//   jack_play PATCH.wrp | --voices N   [--seconds S] [--buffer-size B] [--device jack|null|...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "audio/core/AudioStream.h"
#include "audio/device/Devices.h"
#include "file/Log.h"
#include "file/Messages.h"
#include "file/PatchSession.h"
#include "file/Settings.h"
#include "support/voices.h"

namespace {
double ms(std::chrono::nanoseconds t) { return std::chrono::duration<double, std::milli>(t).count(); }
}  // namespace

int main(int argc, char** argv) {
    using namespace ww;
    std::string patch, deviceName = "jack";
    int voices = 0, bufferSize = 256;
    double seconds = 30;
    for (int a = 1; a < argc; ++a) {
        const auto next = [&] { return a + 1 < argc ? argv[++a] : ""; };
        if (std::strcmp(argv[a], "--voices") == 0)
            voices = std::atoi(next());
        else if (std::strcmp(argv[a], "--seconds") == 0)
            seconds = std::atof(next());
        else if (std::strcmp(argv[a], "--buffer-size") == 0)
            bufferSize = std::atoi(next());
        else if (std::strcmp(argv[a], "--device") == 0)
            deviceName = next();
        else
            patch = argv[a];
    }
    const auto choice = parseDeviceChoice(deviceName);
    if ((patch.empty() && voices <= 0) || !choice || !AudioStream::isBufferSize(bufferSize)) {
        std::fprintf(
            stderr, "usage: jack_play PATCH.wrp | --voices N [--seconds S] [--buffer-size B] [--device D]\n");
        return 2;
    }
    Synth synth;
    if (voices > 0) {
        bench::buildVoices(synth, voices);
    } else {
        KeptSettings settings;
        SilentMessages messages;
        NullLog log;
        PatchSession session(synth.modules(), settings, messages, log);
        if (session.loadPatchFile(patch, false, true).status != LoadResult::Status::Ok) {
            std::fprintf(stderr, "jack_play: %s: not loaded\n", patch.c_str());
            return 1;
        }
    }
    AudioStream stream(synth);
    stream.setBufferSize(bufferSize);
    quietSoundLibraries();
    const auto device = makeAudioDevice(*choice);
    if (!stream.openAudio(*device)) {
        std::fprintf(stderr, "jack_play: the %s device did not open\n", deviceName.c_str());
        return 1;
    }
    for (int i = 0; i < 200 && stream.blocksQueued() < kWaveBuffers; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stream.transportPlay();
    const auto cpu0 = stream.audioThreadCpuTime();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = std::chrono::duration<double>(stream.audioThreadCpuTime() - cpu0).count();
    const std::uint64_t underruns = device->underruns();
    const std::string split = ", " + std::to_string(device->serverUnderflows()) + " reported by the server";
    const AudioStream::RefillTimes times = stream.refillTimes();
    stream.transportStop();
    stream.closeAudio();
    std::printf(
        "%s, buffer size %d, %.1f s: %llu underruns%s, audio thread %.2f%% of one core, "
        "worst notice-to-refill %.2f ms, worst refill %.2f ms\n",
        voices > 0 ? (std::to_string(voices) + " voices").c_str() : patch.c_str(), bufferSize, wall,
        static_cast<unsigned long long>(underruns), split.c_str(), 100.0 * cpu / wall, ms(times.worstWait),
        ms(times.worstRefill));
    return 0;
}
