#pragma once
// The viewer-count monitor: the advise sink of one player connection. It counts the path of the
// player's URL up when the URL arrives and down when the connection is done.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "rma/held.h"
#include "rma/rma_interfaces.h"

namespace monitor {

class CounterMonitor final : public rma::IRMAPlayerConnectionAdviseSink,
                             public rma::IRMAUrlCheckSink,
                             public rma::IRMAPlugin {
public:
    CounterMonitor() = default;
    CounterMonitor(const CounterMonitor&) = delete;
    CounterMonitor& operator=(const CounterMonitor&) = delete;

    // IUnknown
    rma::Result QueryInterface(const rma::Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IRMAPlayerConnectionAdviseSink
    rma::Result OnConnection(rma::IRMAPlayerConnectionResponse* response) override;
    rma::Result SetPlayerController(rma::IRMAPlayerController* controller) override;
    rma::Result SetRegistryID(std::uint32_t id) override;
    rma::Result OnURL(rma::IRMARequest* request) override;
    rma::Result OnBegin() override;
    rma::Result OnPause() override;
    rma::Result OnStop() override;
    rma::Result OnDone() override;

    // IRMAUrlCheckSink
    rma::Result CompleteUrlCheck(rma::Result status, rma::IRMARequest* request) override;

    // IRMAPlugin
    rma::Result GetPluginInfo(rma::Bool& loadMultiple, const char*& description,
                              const char*& copyright, const char*& moreInfoUrl,
                              std::uint32_t& versionNumber) override;
    rma::Result InitPlugin(rma::IUnknown* context) override;

private:
    ~CounterMonitor() = default;

    std::optional<std::string> ActiveURL;
    std::atomic<std::int32_t> refCount_{0};
    rma::Held<rma::IUnknown> context_;
    rma::Held<rma::IUnknown> service000_;
    rma::Held<rma::IRMARegistry> registry_;
    rma::Held<rma::IRMAPlayerConnectionResponse> response_;
    rma::Held<rma::IRMAPlayerController> controller_;
    rma::Held<rma::IRMARequest> request_;
    std::uint32_t registryId_ = 0;
    rma::Held<rma::IRMABuffer> registryName_;
};

}  // namespace monitor
