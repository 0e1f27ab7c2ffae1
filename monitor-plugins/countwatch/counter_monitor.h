#pragma once
// The viewer-count monitor: the advise sink of one player connection. It counts the path of the
// player's URL up when the URL arrives and down when the connection is done.
#include <cstdint>
#include <optional>
#include <string>

#include "plugin_object.h"
#include "rma/held.h"
#include "rma/rma_interfaces.h"

namespace monitor {

class CounterMonitor final
    : public PluginObject<CounterMonitor, rma::IRMAPlayerConnectionAdviseSink,
                          rma::IRMAUrlCheckSink, rma::IRMAPlugin> {
public:
    CounterMonitor() = default;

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
    friend PluginObject;
    ~CounterMonitor() = default;

    // The interface that answers `iid`, or nullptr.
    void* Interface(const rma::Guid& iid);

    std::optional<std::string> ActiveURL;
    // Whether the arrival of ActiveURL counts: taken by the database, or owed and kept.
    bool counted_ = false;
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
