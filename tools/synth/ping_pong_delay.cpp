// Ping-pong echo over whole buffers (offline, so no block handling).
#include "tools/synth/ping_pong_delay.h"

#include "tools/synth/delay_line.h"
#include "tools/synth/filters.h"
#include "tools/synth/timing.h"

namespace synth {

void pingPongDelay(const StereoBuffer& in, const PingPongSettings& s, StereoBuffer& out) {
    size_t d = static_cast<size_t>(std::llround(s.delayBeats * kSamplesPerBeat));
    DelayLine left(d), right(d);
    OnePole lp, hp;
    lp.setLowpass(s.lowpassHz, kSampleRate);
    hp.setLowpass(s.highpassHz, kSampleRate);
    // Stops at the shorter buffer, so echoes due after the end of `out` are dropped.
    size_t n = in.frames() < out.frames() ? in.frames() : out.frames();
    for (size_t i = 0; i < n; ++i) {
        double dl = left.read(d);
        double dr = right.read(d);
        double mono = 0.5 * (in.l[i] + in.r[i]);
        // Filters and feedback act once per round trip, on the way from right to left: with
        // feedback 0.5, echo levels before filtering run 1, 1, 0.5, 0.5.
        double back = hp.highpass(lp.lowpass(dr));
        left.write(mono + s.feedback * back);
        // Right is fed only by left's output, so echoes fall at d left, 2d right, 3d left.
        right.write(dl);
        out.l[i] += static_cast<float>(dl);
        out.r[i] += static_cast<float>(dr);
    }
}

}  // namespace synth
