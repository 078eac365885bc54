#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace assets {

inline constexpr int kSampleRate = 44100;
// Qt's sound effect drops roughly the last 150 ms of a file, so every sound ends in this much
// quiet.
inline constexpr double kTrailingSilenceSeconds = 0.4;

enum class Sound { Correct1, Correct2, Wrong1, Wrong2 };

// The mono samples of one verdict sound at kSampleRate, trailing silence included.
std::vector<std::int16_t> makeSound(Sound sound);

// A RIFF WAVE file of 16-bit mono PCM samples.
QByteArray wavFile(const std::vector<std::int16_t>& samples, int sampleRate);

} // namespace assets
