/*
 * Synthesises the four verdict sounds additively and packs samples into a WAV file. Each sound
 * builder lays Notes into a buffer of doubles through addNote, which sums a note's partials shaped
 * by its envelope. Overlapping notes add together. makeSound normalises the mix so its peak is 55%
 * of 16-bit full scale, rounds it to int16 and appends kTrailingSilenceSeconds of zeros. wavFile
 * then wraps those samples in a 44-byte header.
 */
#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace assets {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

struct Note {
    double start = 0;                        // seconds
    double length = 0;                       // seconds, release included
    std::function<double(double)> frequency; // Hz at time t since the start of the note
    std::vector<double> harmonics{1.0};      // amplitude of partial 1, 2, 3...
    double attack = 0.01;                    // seconds
    // The 1e9-second default makes the exponential fade negligible within a note's length.
    double decay = 1e9;                      // time constant of the fade after the attack
    double release = 0.04;                   // seconds of fade to silence at the end
    double amplitude = 0.5;
};

// Maps 0 to 1 onto a smooth ramp from 0 to 1. The clamp holds inputs below 0 at 0 and above 1 at
// 1. addNote uses it for the attack fade-in and, with (length - t) / release, for the release
// fade-out.
double raisedCosine(double x) {
    return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(x, 0.0, 1.0));
}

void addNote(std::vector<double>& buffer, const Note& note) {
    // Start and length are truncated to whole samples. For correct1's last note, 0.225 s gives
    // sample 9922, and 0.42 s gives 18522 samples, so the buffer grows to at least 28445. New
    // samples start at zero, and later notes add onto earlier ones.
    const auto first = static_cast<std::size_t>(note.start * kSampleRate);
    const auto count = static_cast<std::size_t>(note.length * kSampleRate);
    if (buffer.size() < first + count + 1)
        buffer.resize(first + count + 1, 0.0);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The envelope is the attack ramp, times an exponential fade after the attack, times the
        // release ramp over the note's last release seconds.
        double envelope = raisedCosine(t / note.attack);
        if (t > note.attack)
            envelope *= std::exp(-(t - note.attack) / note.decay);
        envelope *= raisedCosine((note.length - t) / note.release);
        double value = 0;
        for (std::size_t h = 0; h < note.harmonics.size(); ++h)
            value += note.harmonics[h] * std::sin(static_cast<double>(h + 1) * phase);
        buffer[first + i] += note.amplitude * envelope * value;
        // Phase is accumulated from the instantaneous frequency so gliding pitches such as
        // wrong2's stay continuous. Partial h uses sin(h * phase) with integer h, so wrapping at
        // any whole multiple of 2 pi leaves every partial unchanged while keeping the phase small.
        phase = std::fmod(phase + kTwoPi * note.frequency(t) / kSampleRate, kTwoPi * 64);
    }
}

std::function<double(double)> steady(double hz) {
    return [hz](double) { return hz; };
}

std::function<double(double)> withVibrato(double hz, double rate, double depth) {
    return [=](double t) { return hz * (1 + depth * std::sin(kTwoPi * rate * t)); };
}

// A quick bright arpeggio up the C major chord, each note ringing like a small bell.
std::vector<double> correct1() {
    std::vector<double> b;
    const double notes[] = {1046.50, 1318.51, 1567.98, 2093.00};
    for (int i = 0; i < 4; ++i) {
        Note n;
        n.start = 0.075 * i;
        n.length = i == 3 ? 0.42 : 0.22;
        n.frequency = steady(notes[i]);
        n.harmonics = {1.0, 0.3, 0.1};
        n.attack = 0.006;
        n.decay = i == 3 ? 0.18 : 0.1;
        n.release = 0.06;
        n.amplitude = 0.45;
        addNote(b, n);
    }
    return b;
}

// "Ta-da": a short pick-up note, then a warm major chord with a little vibrato.
std::vector<double> correct2() {
    std::vector<double> b;
    Note pickUp;
    pickUp.length = 0.12;
    pickUp.frequency = steady(783.99);
    pickUp.harmonics = {1.0, 0.45, 0.2, 0.08};
    pickUp.attack = 0.008;
    pickUp.decay = 0.2;
    pickUp.release = 0.03;
    pickUp.amplitude = 0.4;
    addNote(b, pickUp);
    for (double hz : {1046.50, 1318.51, 1567.98}) {
        Note n = pickUp;
        n.start = 0.13;
        n.length = 0.46;
        n.frequency = withVibrato(hz, 6.0, 0.004);
        n.decay = 0.35;
        n.release = 0.12;
        n.amplitude = 0.3;
        addNote(b, n);
    }
    return b;
}

// Two soft round tones stepping down a major third.
std::vector<double> wrong1() {
    std::vector<double> b;
    Note first;
    first.length = 0.22;
    first.frequency = steady(329.63);
    first.harmonics = {1.0, 0.15};
    first.attack = 0.02;
    first.decay = 0.5;
    first.release = 0.05;
    first.amplitude = 0.5;
    addNote(b, first);
    Note second = first;
    second.start = 0.2;
    second.length = 0.42;
    second.frequency = steady(261.63);
    second.decay = 0.3;
    second.release = 0.12;
    addNote(b, second);
    return b;
}

// A gentle downward slide with a slow wobble, like a kind "oh-oh".
std::vector<double> wrong2() {
    std::vector<double> b;
    Note slide;
    slide.length = 0.58;
    slide.frequency = [](double t) {
        // The pitch falls exponentially from 392 to 247 Hz over the first 0.5 s, then holds. A 5
        // Hz wobble of plus or minus 1.5% rides on top.
        const double glide = 392.0 * std::pow(247.0 / 392.0, std::min(t / 0.5, 1.0));
        return glide * (1 + 0.015 * std::sin(kTwoPi * 5.0 * t));
    };
    // Only odd partials (1, 3 and 5) sound.
    slide.harmonics = {1.0, 0.0, 0.11, 0.0, 0.04};
    slide.attack = 0.03;
    slide.decay = 0.8;
    slide.release = 0.14;
    slide.amplitude = 0.5;
    addNote(b, slide);
    return b;
}

} // namespace

std::vector<std::int16_t> makeSound(Sound sound) {
    std::vector<double> b;
    switch (sound) {
    case Sound::Correct1:
        b = correct1();
        break;
    case Sound::Correct2:
        b = correct2();
        break;
    case Sound::Wrong1:
        b = wrong1();
        break;
    case Sound::Wrong2:
        b = wrong2();
        break;
    }
    // The tiny floor keeps the division finite if a buffer were silent. The gain puts the loudest
    // sample at 0.55 * 32767, about 18022.
    double peak = 1e-9;
    for (double v : b)
        peak = std::max(peak, std::abs(v));
    const double gain = 0.55 * 32767.0 / peak;
    std::vector<std::int16_t> out;
    out.reserve(b.size() + static_cast<std::size_t>(kTrailingSilenceSeconds * kSampleRate));
    for (double v : b)
        out.push_back(static_cast<std::int16_t>(std::lround(v * gain)));
    out.resize(out.size() + static_cast<std::size_t>(kTrailingSilenceSeconds * kSampleRate), 0);
    return out;
}

// All fields are written little-endian. The RIFF size counts the 36 header bytes after it plus the
// data. The byte rate is rate * 2 and the block align is 2, since each frame is one 16-bit sample.
// Casting a negative sample to uint16 writes its two's-complement bytes.
QByteArray wavFile(const std::vector<std::int16_t>& samples, int sampleRate) {
    QByteArray out;
    auto put16 = [&out](std::uint32_t v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>((v >> 8) & 0xFF));
    };
    auto put32 = [&put16](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    out.append("RIFF");
    put32(36 + dataBytes);
    out.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    out.append("data");
    put32(dataBytes);
    for (std::int16_t s : samples)
        put16(static_cast<std::uint16_t>(s));
    return out;
}

} // namespace assets
