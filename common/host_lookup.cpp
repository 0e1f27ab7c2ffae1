#include "common/host_lookup.h"

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace sql {

namespace {

// One lookup, shared by the caller and the thread that runs it; whichever lets go last frees it.
struct Lookup {
    explicit Lookup(std::string host) : name(std::move(host)) {}
    const std::string name;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::vector<std::string> addresses;
};

std::vector<std::string> Resolve(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    std::vector<std::string> addresses;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0,
                        NI_NUMERICHOST) == 0 &&
            std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
            addresses.emplace_back(text);
        }
    }
    freeaddrinfo(found);
    return addresses;
}

// A lookup given up on goes on running this file's code after its caller has returned; when
// that code lives in a library that its program may unload (a streaming-server plug-in), the
// library is kept loaded until the program ends, so the thread never returns into unmapped code.
const int kAnchor = 0;

void KeepCodeLoaded() {
    static std::once_flag kept;
    std::call_once(kept, [] {
        Dl_info info{};
        if (dladdr(&kAnchor, &info) == 0 || info.dli_fname == nullptr)
            return;
        if (void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(self);
    });
}

}  // namespace

bool IsNumericHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return false;
    freeaddrinfo(found);
    return true;
}

std::vector<std::string> LookUpHost(const std::string& name, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    auto lookup = std::make_shared<Lookup>(name);
    std::thread resolver;
    try {
        resolver = std::thread([lookup] {
            std::vector<std::string> addresses = Resolve(lookup->name);
            {
                const std::lock_guard<std::mutex> hold(lookup->mutex);
                lookup->addresses = std::move(addresses);
                lookup->done = true;
            }
            lookup->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return {};  // no thread to be had: as a lookup that found nothing
    }
    std::unique_lock<std::mutex> hold(lookup->mutex);
    if (!lookup->ended.wait_until(hold, end, [&] { return lookup->done; })) {
        hold.unlock();
        KeepCodeLoaded();
        resolver.detach();
        return {};
    }
    std::vector<std::string> addresses = std::move(lookup->addresses);
    hold.unlock();
    resolver.join();  // it has only to return
    return addresses;
}

}  // namespace sql
