/*
 * Drives the default PortAudio input and output devices as blocking mono 16-bit streams, one
 * PaDirection per direction. Open picks the rate (deviceRate_, else 8 kHz when the device takes
 * it, else the device's default) and adds a resampler whenever that rate is not AUDIO_RATE. Start,
 * Stop and Close follow, and the destructor closes both directions before Pa_Terminate. Reads and
 * writes block on the stream, going through the direction's device vector when resampling, and
 * captured 8 kHz samples left over wait in pending for the next read. PortAudio is initialised
 * once in the constructor, and every Open fails while that result is an error.
 */
#include "media/audio_backend_portaudio.h"

#include "cx/debug_print.h"
#include "media/audio_resampler.h"

#include <algorithm>
#include <memory>
#include <portaudio.h>
#include <string>
#include <vector>

namespace {

// Latency asked of the devices: a few frames, no more.
constexpr double kLatencySeconds = 0.06;

void status(const std::string& text) {
    DebugPrint(text.c_str());
}

// One direction: a blocking PortAudio stream, with a resampler when the device runs at another rate.
struct PaDirection {
    // True only for in_, set in the constructor; it picks the default device, the latency field
    // and the resampler's direction.
    bool input = false;
    PaStream* stream = nullptr;
    // Set by Start, cleared by Stop; reads and writes refuse, and CaptureQueued reports 0, until
    // it is set.
    bool started = false;
    // The rate the stream was opened at; a resampler exists only when it differs from AUDIO_RATE.
    int rate = AUDIO_RATE;
    std::unique_ptr<AudioResampler> resampler;
    std::vector<int16_t> device;  // samples at the device's rate
    std::vector<int16_t> pending; // captured samples at 8 kHz not yet read

    const char* Name() const { return input ? "capture" : "playback"; }
};

class PortAudioBackend : public AudioBackend {
  public:
    explicit PortAudioBackend(int deviceRate) : deviceRate_(deviceRate) {
        in_.input = true;
        // The result is kept rather than acted on: construction never fails, and Open reports the
        // error when a stream is asked for.
        initError_ = Pa_Initialize();
    }
    ~PortAudioBackend() override {
        Close(in_);
        Close(out_);
        // Pa_Terminate is paired only with a successful Pa_Initialize.
        if (initError_ == paNoError) Pa_Terminate();
    }

    int CaptureOpen() override { return Open(in_); }
    int CaptureStart() override { return Start(in_); }
    int CaptureStop() override { return Stop(in_); }
    int CaptureClose() override { return Close(in_); }
    void CaptureInterrupt() override {} // a read waits one frame of the device's clock at most

    int CaptureRead(int16_t* samples, int count) override {
        // Without a resampler the device runs at 8 kHz, so count samples are read straight into
        // the caller's buffer; a reported input overflow still fills the buffer and counts as
        // success.
        if (!samples || count <= 0 || count > AUDIO_MAX_FRAME_SAMPLES || !in_.started) return -1;
        if (!in_.resampler) {
            PaError e = Pa_ReadStream(in_.stream, samples, static_cast<unsigned long>(count));
            return e == paNoError || e == paInputOverflowed ? 1 : -1;
        }
        // Reads from the device until the resampler has produced at least count 8 kHz samples; any
        // surplus stays in pending for the next call.
        while (static_cast<int>(in_.pending.size()) < count) {
            // Device samples for the shortfall, scaled by rate / 8000, plus one for the truncated
            // division: 160 short at 48 kHz asks for 160 × 48000 / 8000 + 1 = 961. When the
            // resampler yields fewer, the loop reads again.
            const long want =
                (static_cast<long>(count) - static_cast<long>(in_.pending.size())) * in_.rate / AUDIO_RATE +
                1;
            in_.device.resize(static_cast<size_t>(want));
            PaError e = Pa_ReadStream(in_.stream, in_.device.data(), static_cast<unsigned long>(want));
            if (e != paNoError && e != paInputOverflowed) return -1;
            in_.resampler->Process(in_.device.data(), in_.device.size(), in_.pending);
        }
        // Hands out the oldest count samples and drops them, keeping pending in order.
        std::copy_n(in_.pending.begin(), count, samples);
        in_.pending.erase(in_.pending.begin(), in_.pending.begin() + count);
        return 1;
    }

    // An estimate in 8 kHz samples: pending plus the device's readable frames scaled down, so 480
    // frames at 48 kHz add 80. A negative answer from PortAudio leaves pending alone.
    int CaptureQueued() override {
        if (!in_.started) return 0;
        const long available = Pa_GetStreamReadAvailable(in_.stream);
        if (available < 0) return static_cast<int>(in_.pending.size());
        return static_cast<int>(in_.pending.size() +
                                static_cast<size_t>(available) * AUDIO_RATE / static_cast<size_t>(in_.rate));
    }

    int PlaybackOpen() override { return Open(out_); }
    int PlaybackStart() override { return Start(out_); }
    int PlaybackStop() override { return Stop(out_); }
    int PlaybackClose() override { return Close(out_); }
    void PlaybackInterrupt() override {} // a write waits one frame of the device's clock at most

    int PlaybackWrite(const int16_t* samples, int count) override {
        // Same limits as capture: at most AUDIO_MAX_FRAME_SAMPLES per call, and only after
        // PlaybackStart.
        if (!samples || count <= 0 || count > AUDIO_MAX_FRAME_SAMPLES || !out_.started) return -1;
        const int16_t* data = samples;
        unsigned long frames = static_cast<unsigned long>(count);
        // The 8 kHz samples are converted into out_.device and that is written instead; 160
        // samples toward 48 kHz come to about 960 device frames.
        if (out_.resampler) {
            out_.device.clear();
            out_.resampler->Process(samples, static_cast<size_t>(count), out_.device);
            // The resampler may hold back all of a small input, leaving nothing to write yet; that
            // still counts as success.
            if (out_.device.empty()) return 1;
            data = out_.device.data();
            frames = static_cast<unsigned long>(out_.device.size());
        }
        PaError e = Pa_WriteStream(out_.stream, data, frames);
        // An underflow tells that the device ran dry earlier; this write itself went through.
        return e == paNoError || e == paOutputUnderflowed ? 1 : -1;
    }

  private:
    // 0, or -1 when this direction is already open, PortAudio did not start, there is no default
    // device, the stream will not open or the rate cannot be converted; every failure but the
    // first logs a status line.
    int Open(PaDirection& d) {
        if (d.stream) return -1;
        if (initError_ != paNoError) {
            status(std::string("[WaveAudio] The sound system cannot start: ") + Pa_GetErrorText(initError_));
            return -1;
        }
        PaStreamParameters params{};
        params.device = d.input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
        const PaDeviceInfo* info = params.device == paNoDevice ? nullptr : Pa_GetDeviceInfo(params.device);
        if (!info) {
            status(std::string("[WaveAudio] No sound ") + d.Name() + " device.");
            return -1;
        }
        params.channelCount = 1;
        params.sampleFormat = paInt16;
        // At least kLatencySeconds, more when the device's own low-latency default is larger.
        params.suggestedLatency =
            std::max(kLatencySeconds, d.input ? info->defaultLowInputLatency : info->defaultLowOutputLatency);
        const PaStreamParameters* in = d.input ? &params : nullptr;
        const PaStreamParameters* out = d.input ? nullptr : &params;

        // A positive deviceRate_ forces that rate; 0 tries 8 kHz first, then falls back to the
        // device's default rate.
        int rate = deviceRate_;
        if (rate <= 0)
            rate = Pa_IsFormatSupported(in, out, AUDIO_RATE) == paFormatIsSupported
                       ? AUDIO_RATE
                       : static_cast<int>(info->defaultSampleRate);
        // No callback is given, so the stream is blocking and used only through Pa_ReadStream and
        // Pa_WriteStream.
        PaError e = Pa_OpenStream(&d.stream, in, out, rate, paFramesPerBufferUnspecified, paClipOff, nullptr,
                                  nullptr);
        if (e != paNoError) {
            // Cleared so the next Open is not refused as already open.
            d.stream = nullptr;
            status(std::string("[WaveAudio] Cannot open the sound ") + d.Name() + " device " + info->name +
                   ": " + Pa_GetErrorText(e));
            return -1;
        }
        d.rate = rate;
        d.resampler.reset();
        // Capture converts the device rate to 8 kHz, playback converts 8 kHz to the device rate.
        if (rate != AUDIO_RATE) {
            d.resampler = d.input ? std::make_unique<AudioResampler>(rate, AUDIO_RATE)
                                  : std::make_unique<AudioResampler>(AUDIO_RATE, rate);
            if (!d.resampler->Valid()) {
                status(std::string("[WaveAudio] Cannot convert the sound ") + d.Name() + " device's rate.");
                // A stream without its resampler cannot be used, so it is closed and the direction
                // left as if never opened.
                Pa_CloseStream(d.stream);
                d.stream = nullptr;
                d.resampler.reset();
                return -1;
            }
        }
        return 0;
    }

    // Starting empties pending so samples from an earlier run are not handed out.
    static int Start(PaDirection& d) {
        if (!d.stream || d.started) return -1;
        if (Pa_StartStream(d.stream) != paNoError) return -1;
        d.started = true;
        d.pending.clear();
        return 0;
    }

    static int Stop(PaDirection& d) {
        if (!d.stream || !d.started) return -1;
        // Cleared even when Pa_StopStream fails, so reads and writes stop at once.
        d.started = false;
        return Pa_StopStream(d.stream) == paNoError ? 0 : -1;
    }

    static int Close(PaDirection& d) {
        if (!d.stream) return -1;
        // A running stream is stopped first; on an unopened direction Close returns -1, which the
        // destructor ignores.
        if (d.started) Stop(d);
        PaError e = Pa_CloseStream(d.stream);
        d.stream = nullptr;
        d.resampler.reset();
        return e == paNoError ? 0 : -1;
    }

    // 0 lets Open choose the rate; any positive value forces it.
    const int deviceRate_;
    PaError initError_ = paNoError;
    PaDirection in_;
    PaDirection out_;
};

} // namespace

std::unique_ptr<AudioBackend> audioBackendPortAudioNew(int deviceRate) {
    return std::make_unique<PortAudioBackend>(deviceRate);
}
