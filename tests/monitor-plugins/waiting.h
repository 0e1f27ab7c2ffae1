#pragma once
// Time in the plug-in tests: how long something took, and a wait for what the plug-ins do on
// their own, bounded.
#include <chrono>
#include <thread>

namespace plugintest {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits for `done` until `most` seconds after `start`; whether it came.
template <class Done>
bool WaitFor(Done done, Clock::time_point start, double most) {
    while (SecondsSince(start) < most) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

}  // namespace plugintest
