#pragma once
// The count changes of counted players that the database server did not take in time. A stall
// (a backup's read lock, a row another session holds, a server that does not answer) only delays
// a count: the change is kept and made, in order, once the server answers again, by one thread of
// the library that exists only while a change is owed, and at the latest when the streaming
// server ends. While anything is owed, a new change goes behind it, so that a player's departure
// never overtakes its own arrival. No player's callback waits for what is owed.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "db_actions.h"

namespace monitor {

enum class CountStep { kUp, kDown };

class OwedCounts {
public:
    OwedCounts() = default;
    // At the process's end: makes what is still owed, each attempt within what is left of
    // kReleaseTime, and writes a line on standard error for each change it then gives up.
    ~OwedCounts();
    OwedCounts(const OwedCounts&) = delete;
    OwedCounts& operator=(const OwedCounts&) = delete;

    // Counts the URL's path one up or down: at once when nothing is owed, otherwise behind what
    // is. True when the change counts: taken, or owed and kept. False when it was refused or
    // failed (nothing changed, and a player whose arrival it was has nothing to take back).
    bool Count(std::string url, CountStep step);

    // How long the end goes on trying what is owed, after the attempt under way.
    static constexpr std::chrono::seconds kReleaseTime{5};

private:
    using Clock = std::chrono::steady_clock;
    struct Change {
        std::string url;
        CountStep step;
    };

    static CountResult Make(const Change& change);
    // Starts the thread that makes what is owed, unless it runs; `mutex_` is held.
    void StartWorker();
    // The thread's work: the changes in order, each tried again after a pause until the server
    // takes it or fails it for good; ends when nothing is owed, or when the release's time is up.
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Change> owed_;
    std::thread worker_;
    bool working_ = false;
    bool releasing_ = false;
    Clock::time_point releaseEnd_{};
};

// The library's one account of owed changes, shared by every player's object.
OwedCounts& TheOwedCounts();

}  // namespace monitor
