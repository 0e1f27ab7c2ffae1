#pragma once
// The live-connection monitor: keeps one live_connection row for each entry that the server adds
// under its registry property "LiveConnections", and deletes the row of every property that the
// server reports deleted.
#include <cstdint>
#include <string>

#include "plugin_object.h"
#include "rma/held.h"
#include "rma/rma_interfaces.h"

namespace monitor {

class ConnectionMonitor final
    : public PluginObject<ConnectionMonitor, rma::IRMAPropWatchResponse, rma::IRMAPlugin> {
public:
    ConnectionMonitor() = default;

    // IRMAPropWatchResponse
    rma::Result AddedProp(std::uint32_t id, rma::PropType type, std::uint32_t parentId) override;
    rma::Result ModifiedProp(std::uint32_t id, rma::PropType type, std::uint32_t parentId) override;
    rma::Result DeletedProp(std::uint32_t id, std::uint32_t parentId) override;

    // The class's own operations, in the same table after the watch callbacks.
    virtual rma::Result SetWatches();
    virtual rma::Result FlushLog();

    // IRMAPlugin
    rma::Result GetPluginInfo(rma::Bool& loadMultiple, const char*& description,
                              const char*& copyright, const char*& moreInfoUrl,
                              std::uint32_t& versionNumber) override;
    rma::Result InitPlugin(rma::IUnknown* context) override;

    // The stream path of a live connection: the mount point named by the entry's LongName,
    // followed by its FileName. On failure the path is left as it was and the failing registry
    // call's result is returned.
    rma::Result GetLiveConnectionPath(std::uint32_t id, std::string& path);

private:
    friend PluginObject;
    ~ConnectionMonitor() = default;

    // The interface that answers `iid`, or nullptr.
    void* Interface(const rma::Guid& iid);

    struct WatchedProperty {
        std::string name;
        std::uint32_t id = 0;
    };

    // Used without a reference of the object's own: the server keeps it alive for as long as
    // the plug-in is loaded.
    rma::IUnknown* context_ = nullptr;
    rma::Held<rma::IRMARegistry> registry_;
    rma::Held<rma::IRMAPropWatch> watch_;
    rma::Held<rma::IUnknown> service101_;
    rma::Held<rma::IUnknown> service800_;
    WatchedProperty m_LiveConnections[1];
};

}  // namespace monitor
