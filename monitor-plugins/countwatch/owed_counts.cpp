#include "owed_counts.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

#include "common/sql_connection.h"

namespace monitor {

namespace {

// The pause before a change is tried again: short at first, so a count is made soon after the
// server answers again, and longer while it keeps refusing, so a stopped server is not hammered.
constexpr std::chrono::milliseconds kFirstPause{100};
constexpr std::chrono::milliseconds kLongestPause{2000};

// Constructed when the library is loaded and destroyed when the process ends: the library is
// never unloaded before (it is linked to stay), so the thread never outlives its code.
OwedCounts owedCounts;

}  // namespace

OwedCounts& TheOwedCounts() {
    return owedCounts;
}

CountResult OwedCounts::Make(const Change& change) {
    return change.step == CountStep::kUp ? IncrementUrlCount(change.url)
                                         : DecrementUrlCount(change.url);
}

bool OwedCounts::Count(std::string url, CountStep step) {
    Change change{std::move(url), step};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!owed_.empty()) {
            owed_.push_back(std::move(change));
            StartWorker();
            return true;
        }
    }
    const CountResult result = Make(change);
    if (result == CountResult::kDelayed) {
        std::lock_guard<std::mutex> lock(mutex_);
        owed_.push_back(std::move(change));
        StartWorker();
        return true;
    }
    return result == CountResult::kApplied;
}

void OwedCounts::StartWorker() {
    if (working_) {
        return;
    }
    // The last worker has done its work and is ending, or has ended.
    if (worker_.joinable()) {
        worker_.join();
    }
    try {
        worker_ = std::thread(&OwedCounts::Work, this);
        working_ = true;
    } catch (const std::system_error&) {
        // No thread now: the next change starts one, and the release makes what is owed itself.
    }
}

void OwedCounts::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::chrono::milliseconds pause = kFirstPause;
    bool sawRelease = releasing_;
    while (!owed_.empty() && !(releasing_ && Clock::now() >= releaseEnd_)) {
        const Change change = owed_.front();
        const std::optional<Clock::time_point> releaseEnd =
            releasing_ ? std::optional(releaseEnd_) : std::nullopt;
        lock.unlock();
        CountResult result;
        {
            // During the release every attempt ends with the release's time.
            std::optional<sql::Deadline> release;
            if (releaseEnd) {
                release.emplace(*releaseEnd - Clock::now());
            }
            result = Make(change);
        }
        lock.lock();
        if (result == CountResult::kApplied || result == CountResult::kFailed) {
            // Made, or failed as the action fails when nothing is owed: either way it is done.
            owed_.pop_front();
            pause = kFirstPause;
            continue;
        }
        // Delayed, or refused by a server that is down for now: the change stays owed, first
        // in line.
        Clock::time_point until = Clock::now() + pause;
        if (releasing_) {
            until = std::min(until, releaseEnd_);
        }
        wake_.wait_until(lock, until, [&] { return releasing_ && !sawRelease; });
        if (releasing_ && !sawRelease) {
            sawRelease = true;
            pause = kFirstPause;
        } else {
            pause = std::min(pause * 2, kLongestPause);
        }
    }
    working_ = false;
}

OwedCounts::~OwedCounts() {
    std::unique_lock<std::mutex> lock(mutex_);
    releasing_ = true;
    releaseEnd_ = Clock::now() + kReleaseTime;
    wake_.notify_all();
    if (!working_ && !owed_.empty()) {
        // No thread could be started: the release makes what is owed on its own thread.
        working_ = true;
        lock.unlock();
        Work();
        lock.lock();
    }
    lock.unlock();
    if (worker_.joinable()) {
        worker_.join();
    }
    for (const Change& change : owed_) {
        std::fprintf(stderr, "Could not count %s %s before the streaming server ended\n",
                     change.url.c_str(), change.step == CountStep::kUp ? "up" : "down");
    }
}

}  // namespace monitor
