// Plays a patch through the audio stream on a sound device, as wirewright-cli play does,
// and reports what the hand-over did: the device's underruns, the audio thread's share of
// one core, and the worst delay from a completion notice to the start of its refill.
// bench/jack_xruns.sh runs it on a JACK server of its own.
//
// With --edits N, a second thread edits the patch as a user does while it plays: N
// structural edits a second (add a module of a random type, delete one it added, connect
// one of its inputs to a random output, each with the engine mutex as the editor takes
// it), and the report adds the periods that had to give way and the longest wait.
//
//   jack_play PATCH.wrp | --voices N   [--seconds S] [--buffer-size B] [--device jack|null|...] [--edits N]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/core/AudioStream.h"
#include "audio/device/Devices.h"
#include "file/Log.h"
#include "file/Messages.h"
#include "file/PatchSession.h"
#include "file/Settings.h"
#include "patch/ModuleTable.h"
#include "patch/ModuleType.h"
#include "support/voices.h"

namespace {
double ms(std::chrono::nanoseconds t) { return std::chrono::duration<double, std::milli>(t).count(); }

// Random structural edits, `perSecond` of them, until `stop`; returns how many were made.
long editWhilePlaying(ww::ModuleTable& table, double perSecond, const std::atomic<bool>& stop) {
    using namespace ww;
    std::mt19937 random(12345);
    std::vector<int> added;
    long edits = 0;
    const auto every = std::chrono::duration<double>(1.0 / perSecond);
    auto next = std::chrono::steady_clock::now();
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    while (!stop.load()) {
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(every);
        std::this_thread::sleep_until(next);
        const int op = added.size() < 4 ? 0 : added.size() > 60 ? 1 : pick(3);
        if (op == 0) {
            if (const int slot = table.allocateModule(1 + pick(kNumModuleTypes - 1)); slot != 0) added.push_back(slot);
        } else if (op == 1) {
            const std::size_t i = static_cast<std::size_t>(pick(static_cast<int>(added.size())));
            table.deleteModule(added[i]);
            added.erase(added.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            const int target = added[static_cast<std::size_t>(pick(static_cast<int>(added.size())))];
            const int source = added[static_cast<std::size_t>(pick(static_cast<int>(added.size())))];
            const ModuleType& t = moduleTypes[static_cast<std::size_t>(table[target].type)];
            const ModuleType& s = moduleTypes[static_cast<std::size_t>(table[source].type)];
            std::vector<int> ins, outs;
            for (int k = 0; k < kNumInputs; ++k)
                if (t.inputLabels[static_cast<std::size_t>(k)] != nullptr) ins.push_back(k);
            for (int k = 0; k < kNumOutputs; ++k)
                if (s.outputLabels[static_cast<std::size_t>(k)] != nullptr) outs.push_back(k);
            if (!ins.empty() && !outs.empty())
                table.toggleConnection(target, ins[static_cast<std::size_t>(pick(static_cast<int>(ins.size())))],
                                       source, outs[static_cast<std::size_t>(pick(static_cast<int>(outs.size())))], 1);
        }
        ++edits;
    }
    for (int slot : added) table.deleteModule(slot);
    return edits;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace ww;
    std::string patch, deviceName = "jack";
    int voices = 0, bufferSize = 256;
    double seconds = 30, editsPerSecond = 0;
    for (int a = 1; a < argc; ++a) {
        const auto next = [&] { return a + 1 < argc ? argv[++a] : ""; };
        if (std::strcmp(argv[a], "--voices") == 0)
            voices = std::atoi(next());
        else if (std::strcmp(argv[a], "--seconds") == 0)
            seconds = std::atof(next());
        else if (std::strcmp(argv[a], "--buffer-size") == 0)
            bufferSize = std::atoi(next());
        else if (std::strcmp(argv[a], "--edits") == 0)
            editsPerSecond = std::atof(next());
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
    std::atomic<bool> stopEditing{false};
    long edits = 0;
    std::thread editor;
    if (editsPerSecond > 0)
        editor = std::thread([&] { edits = editWhilePlaying(synth.modules(), editsPerSecond, stopEditing); });
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stopEditing.store(true);
    if (editor.joinable()) editor.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = std::chrono::duration<double>(stream.audioThreadCpuTime() - cpu0).count();
    const std::uint64_t underruns = device->underruns() + stream.periodsMissed();
    const std::string split = ", " + std::to_string(device->serverUnderflows()) + " reported by the server";
    const AudioStream::RefillTimes times = stream.refillTimes();
    const bool pulled = stream.pulled();
    const std::string latency = stream.latencyDescription();
    stream.transportStop();
    stream.closeAudio();
    std::printf(
        "%s, buffer size %d, %.1f s: %llu underruns%s, audio thread %.2f%% of one core, "
        "worst notice-to-refill %.2f ms, worst refill %.2f ms\n",
        voices > 0 ? (std::to_string(voices) + " voices").c_str() : patch.c_str(), bufferSize, wall,
        static_cast<unsigned long long>(underruns), split.c_str(), 100.0 * cpu / wall, ms(times.worstWait),
        ms(times.worstRefill));
    if (pulled)
        std::printf("    computed in the device's callback: %s; worst wait for the engine mutex %.3f ms, %llu periods gave way%s\n",
                    latency.c_str(), ms(stream.worstEngineWait()),
                    static_cast<unsigned long long>(stream.periodsMissed()),
                    edits > 0 ? (", " + std::to_string(edits) + " edits").c_str() : "");
    else if (edits > 0)
        std::printf("    %ld edits\n", edits);
    return 0;
}
