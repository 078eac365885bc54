// A random source that gives the draws a test writes down, and the helpers that write the
// draws of one exercise.
#pragma once

#include "generator/generator.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace support {

// Hands out a script of fractions in order and records every reseed. A draw past the end of
// the script fails the test, so that a change in the number of draws shows; a script that
// stands for "any draws, this value" is given again from its start instead.
class ScriptedRandom final : public generator::RandomSource {
  public:
    enum class PastTheEnd { Fail, Repeat };

    // One reseed: the time given, and how many draws had been taken before it.
    struct Reseed {
        int seconds = 0;
        std::size_t drawsBefore = 0;
    };

    // A source that gives `draws` (not empty) in order.
    explicit ScriptedRandom(std::vector<float> draws, PastTheEnd pastTheEnd = PastTheEnd::Fail)
        : draws_(std::move(draws)), pastTheEnd_(pastTheEnd) {}

    // The next fraction of the script; past its end, its start again or a failure and 0.
    float next() override {
        if (used_ >= draws_.size() && pastTheEnd_ == PastTheEnd::Fail) {
            ADD_FAILURE() << "more draws than scripted (" << draws_.size() << ")";
            return 0.0F;
        }
        return draws_[used_++ % draws_.size()];
    }

    // Records the reseed; the script goes on where it was.
    void reseed(int secondsSinceMidnight) override {
        reseeds_.push_back({secondsSinceMidnight, used_});
    }

    // True when exactly the scripted draws have been taken.
    bool allUsed() const { return used_ == draws_.size(); }
    // Every reseed so far, in order.
    const std::vector<Reseed>& reseeds() const { return reseeds_; }
    // The times of every reseed so far, in order.
    std::vector<int> reseedTimes() const {
        std::vector<int> times;
        for (const Reseed& r : reseeds_)
            times.push_back(r.seconds);
        return times;
    }

  private:
    std::vector<float> draws_;
    PastTheEnd pastTheEnd_;
    std::size_t used_ = 0;
    std::vector<Reseed> reseeds_;
};

// The middle of the interval of fractions that a draw from 1 to n maps to v.
inline float pick(int v, int n) {
    return (static_cast<float>(v) - 0.5F) / static_cast<float>(n);
}

// The least and the greatest fraction a source may give.
inline constexpr float kLeast = 0.0F;
inline const float kGreatest = std::nextafter(1.0F, 0.0F);

// The range 1 to n of the factor each sign variant (1 to 10) draws; 0 where it draws none.
// Written down here rather than taken from the generator, so that the scripts check it.
inline constexpr std::array<int, 11> kFactorRange{0, 0, 0, 0, 0, 3, 3, 0, 7, 5, 0};

} // namespace support
