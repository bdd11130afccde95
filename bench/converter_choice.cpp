// How the rate converter was chosen: Debian's libsoxr against libsamplerate, both from
// 44100 to 48000 and 96000 Hz. Quality: a full-scale sine of 20 Hz to 20 kHz converted,
// its level ("passband gain") and everything else left after a least-squares fit of the
// sine ("worst residual", dBFS). Cost: 20 s of stereo sound converted in periods of 235
// engine frames, CPU time per second of sound. Built only when libsamplerate's
// development files are installed (libsamplerate0-dev):
//
//   build/bench/converter_choice
#include <samplerate.h>
#include <soxr.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
// residual after LS fit at f over 1 s starting at skip
static double residualDb(const std::vector<float>& y, int rate, double f, int skip, double* gainDb) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (int i = 0; i < rate; i++) {
        double t = 2 * M_PI * f * i / rate;
        double s = sin(t), c = cos(t);
        double v = y[2 * (skip + i)];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += v * s;
        yc += v * c;
    }
    double det = ss * cc - sc * sc;
    double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double r = 0;
    for (int i = 0; i < rate; i++) {
        double t = 2 * M_PI * f * i / rate;
        double v = y[2 * (skip + i)] - a * sin(t) - b * cos(t);
        r += v * v;
    }
    *gainDb = 10 * log10(a * a + b * b);
    return 10 * log10(r / rate / 0.5);
}
int main() {
    int outRates[] = {48000, 96000};
    double freqs[] = {20, 1000, 10000, 15000, 19000, 20000};
    int secs = 2;
    for (int mode = 0; mode < 5; mode++) {
        const char* names[] = {"soxr HQ", "soxr VHQ", "lsr SINC_BEST", "lsr SINC_MEDIUM", "lsr SINC_FASTEST"};
        for (int R : outRates) {
            double worst = -999, gmin = 0, gmax = -99;
            for (double f : freqs) {
                int n = 44100 * secs;
                std::vector<float> in(2 * n);
                for (int i = 0; i < n; i++) {
                    in[2 * i] = in[2 * i + 1] = sin(2 * M_PI * f * i / 44100.0);
                }
                std::vector<float> out(2 * (R * secs + 1000));
                size_t od = 0;
                if (mode < 2) {
                    soxr_error_t e;
                    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
                    soxr_quality_spec_t q = soxr_quality_spec(mode == 0 ? SOXR_HQ : SOXR_VHQ, 0);
                    soxr_runtime_spec_t rt = soxr_runtime_spec(1);
                    soxr_t s = soxr_create(44100, R, 2, &e, &io, &q, &rt);
                    size_t id;
                    soxr_process(s, in.data(), n, &id, out.data(), out.size() / 2, &od);
                    soxr_delete(s);
                } else {
                    int t = mode == 2   ? SRC_SINC_BEST_QUALITY
                            : mode == 3 ? SRC_SINC_MEDIUM_QUALITY
                                        : SRC_SINC_FASTEST;
                    SRC_DATA d{};
                    d.data_in = in.data();
                    d.input_frames = n;
                    d.data_out = out.data();
                    d.output_frames = out.size() / 2;
                    d.src_ratio = (double)R / 44100;
                    d.end_of_input = 0;
                    int err;
                    SRC_STATE* s = src_new(t, 2, &err);
                    src_process(s, &d);
                    od = d.output_frames_gen;
                    src_delete(s);
                }
                double g;
                double r = residualDb(out, R, f, R / 2, &g);
                if (r > worst) worst = r;
                if (g < gmin) gmin = g;
                if (g > gmax) gmax = g;
            }
            // cost: 60 s stereo in 256-frame periods
            int n = 44100 * 20;
            std::vector<float> in(2 * n);
            for (int i = 0; i < n; i++) {
                in[2 * i] = sin(i * 0.01);
                in[2 * i + 1] = cos(i * 0.013);
            }
            std::vector<float> out(2 * 512);
            auto t0 = std::chrono::steady_clock::now();
            size_t pos = 0;
            if (mode < 2) {
                soxr_error_t e;
                soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
                soxr_quality_spec_t q = soxr_quality_spec(mode == 0 ? SOXR_HQ : SOXR_VHQ, 0);
                soxr_runtime_spec_t rt = soxr_runtime_spec(1);
                soxr_t s = soxr_create(44100, R, 2, &e, &io, &q, &rt);
                while (pos + 256 < (size_t)n) {
                    size_t id, od;
                    soxr_process(s, in.data() + 2 * pos, 235, &id, out.data(), 512, &od);
                    pos += id;
                }
                soxr_delete(s);
            } else {
                int t = mode == 2   ? SRC_SINC_BEST_QUALITY
                        : mode == 3 ? SRC_SINC_MEDIUM_QUALITY
                                    : SRC_SINC_FASTEST;
                int err;
                SRC_STATE* s = src_new(t, 2, &err);
                while (pos + 256 < (size_t)n) {
                    SRC_DATA d{};
                    d.data_in = in.data() + 2 * pos;
                    d.input_frames = 235;
                    d.data_out = out.data();
                    d.output_frames = 512;
                    d.src_ratio = (double)R / 44100;
                    src_process(s, &d);
                    pos += d.input_frames_used;
                }
                src_delete(s);
            }
            double cpu = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            printf(
                "%-18s %6d: worst residual %7.1f dBFS, passband gain %+.4f..%+.4f dB, cost %.2f ms per "
                "second of sound (%.3f%% of a core)\n",
                names[mode], R, worst, gmin, gmax, cpu / 20 * 1000, cpu / 20 * 100);
        }
    }
}
