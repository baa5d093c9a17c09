// Mipmapped saw wavetables (see oscillator.h).
#include "tools/synth/oscillator.h"

#include <vector>

namespace synth {
namespace {
constexpr double kNyquist = 22050.0;
constexpr double kLowestHz = 20.0;

double bandTop(int k) { return kLowestHz * std::pow(2.0, (k + 1) * 0.5); }
}  // namespace

const SawTables& SawTables::get() {
    static const SawTables* tables = new SawTables();  // lives for the process
    return *tables;
}

SawTables::SawTables() {
    // Sum of sin(2 pi h x) / h read from one sine table: h * i stays an
    // exact index, so building all tables takes a fraction of a second.
    std::vector<double> sine(kSize);
    for (int i = 0; i < kSize; ++i) sine[static_cast<size_t>(i)] = std::sin(kTwoPi * i / kSize);
    std::vector<double> acc(kSize);
    for (int k = 0; k < kTables; ++k) {
        // Table k serves pitches below bandTop(k): every harmonic it holds
        // stays under Nyquist up there.
        int harmonics = static_cast<int>(kNyquist / bandTop(k));
        if (harmonics < 1) harmonics = 1;
        if (harmonics > kSize / 2 - 1) harmonics = kSize / 2 - 1;
        std::fill(acc.begin(), acc.end(), 0.0);
        for (int h = 1; h <= harmonics; ++h) {
            const double a = 1.0 / h;
            for (int i = 0; i < kSize; ++i) acc[static_cast<size_t>(i)] += a * sine[static_cast<size_t>((h * i) % kSize)];
        }
        // 2x - 1 = -(2/pi) sum sin(2 pi h x) / h
        for (int i = 0; i < kSize; ++i) data_[k][i] = static_cast<float>(-2.0 / 3.141592653589793 * acc[static_cast<size_t>(i)]);
        data_[k][kSize] = data_[k][0];
    }
}

const float* SawTables::forFrequency(double hz) const {
    int k = 0;
    while (k < kTables - 1 && hz >= bandTop(k)) ++k;
    return data_[k];
}

}  // namespace synth
