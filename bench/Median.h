#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace quorbit::bench {

// The median of the values: the middle one, or the mean of the two middle ones.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median time of `runs` runs of the work, in milliseconds.
inline double median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// The times, in milliseconds, of two sides measured in turns (each side returns its
// own time), after `warmUps` unmeasured turns. The order alternates from one run to
// the next, so that neither side always runs right after the other and a burst of
// load on the machine falls on both alike; ratios holds second / first per run.
struct InterleavedTimes {
    std::vector<double> first, second, ratios;
};

inline InterleavedTimes interleaved(int runs, const std::function<double()>& first,
                                    const std::function<double()>& second, int warmUps = 3)
{
    for (int i = 0; i < warmUps; ++i) {
        first();
        second();
    }
    InterleavedTimes times;
    for (int i = 0; i < runs; ++i) {
        double a = 0, b = 0;
        if (i % 2 == 0) {
            a = first();
            b = second();
        } else {
            b = second();
            a = first();
        }
        times.first.push_back(a);
        times.second.push_back(b);
        times.ratios.push_back(b / a);
    }
    return times;
}

// Prints the medians of a small and a large database and the median of the runs'
// large-to-small ratios against the target of at most 1.5.
inline void reportLargeToSmall(const char* engine, const char* what, const InterleavedTimes& times)
{
    const double ratio = median(times.ratios);
    std::printf("%s: %s: median %7.3f ms and %7.3f ms; ratio %.2f (target at most 1.5): %s\n", engine, what,
                median(times.first), median(times.second), ratio, ratio <= 1.5 ? "ok" : "above the target");
}

}  // namespace quorbit::bench
