#include "counter_monitor.h"

#include <cstdio>
#include <string_view>

#include "owed_counts.h"

namespace monitor {

void* CounterMonitor::Interface(const rma::Guid& iid) {
    if (rma::SameGuid(iid, rma::kIidIUnknown) || rma::SameGuid(iid, rma::kIidIRMAPlugin)) {
        return static_cast<rma::IRMAPlugin*>(this);
    }
    if (rma::SameGuid(iid, rma::kIidIRMAPlayerConnectionAdviseSink)) {
        return static_cast<rma::IRMAPlayerConnectionAdviseSink*>(this);
    }
    if (rma::SameGuid(iid, rma::kIidIRMAUrlCheckSink)) {
        return static_cast<rma::IRMAUrlCheckSink*>(this);
    }
    return nullptr;
}

rma::Result CounterMonitor::GetPluginInfo(rma::Bool& loadMultiple, const char*& description,
                                          const char*& copyright, const char*& moreInfoUrl,
                                          std::uint32_t& versionNumber) {
    loadMultiple = 1;
    description = "Quillmoor Counter Monitor Plug-in";
    copyright = "Copyright (C) Quillmoor. All rights reserved.";
    moreInfoUrl = "http://www.quillmoor.com";
    versionNumber = 0;
    return rma::kOk;
}

rma::Result CounterMonitor::InitPlugin(rma::IUnknown* context) {
    if (context == nullptr) {
        return rma::kNotImplemented;
    }
    context_.hold(context);
    context_->QueryInterface(rma::kIidContextService000, service000_.out());
    if (!service000_) {
        return rma::kNotImplemented;
    }
    context_->QueryInterface(rma::kIidIRMARegistry, registry_.out());
    if (!registry_) {
        return rma::kNotImplemented;
    }
    return rma::kOk;
}

rma::Result CounterMonitor::OnConnection(rma::IRMAPlayerConnectionResponse* response) {
    response_.hold(response);
    if (response_) {
        response_->OnConnectionDone(rma::kOk);
    }
    return rma::kOk;
}

rma::Result CounterMonitor::SetPlayerController(rma::IRMAPlayerController* controller) {
    controller_.hold(controller);
    return rma::kOk;
}

rma::Result CounterMonitor::SetRegistryID(std::uint32_t id) {
    registryId_ = id;
    if (registry_) {
        rma::IRMABuffer* name = nullptr;
        registry_->GetPropName(id, name);
        registryName_.adopt(name);
    }
    return rma::kOk;
}

rma::Result CounterMonitor::OnURL(rma::IRMARequest* request) {
    request_.hold(request);
    const char* url = nullptr;
    if (request_) {
        request_->GetURL(url);
    }
    if (url == nullptr) {
        // Nothing to count; the step is answered as usual.
        if (response_) {
            response_->OnURLDone(rma::kOk);
        }
        return rma::kOk;
    }
    ActiveURL = url;
    std::printf("Adding %s into the active_connection table \n", url);
    std::printf("ActiveURL is  %s \n", ActiveURL->c_str());
    // Counts of players arriving together are kept apart by the database server's lock, each
    // on its own connection, so none waits for another's action here.
    counted_ = TheOwedCounts().Count(url, CountStep::kUp);
    if (std::string_view(url).find("protected") != std::string_view::npos) {
        std::printf("Url: %s\n", url);
        return rma::kOk;
    }
    if (response_) {
        response_->OnURLDone(rma::kOk);
    }
    return rma::kOk;
}

rma::Result CounterMonitor::OnBegin() {
    if (response_) {
        response_->OnBeginDone(rma::kOk);
    }
    return rma::kOk;
}

rma::Result CounterMonitor::OnPause() {
    if (response_) {
        response_->OnPauseDone(rma::kOk);
    }
    return rma::kOk;
}

rma::Result CounterMonitor::OnStop() {
    if (response_) {
        response_->OnStopDone(rma::kOk);
    }
    return rma::kOk;
}

rma::Result CounterMonitor::OnDone() {
    // Without a recorded URL (no OnURL came, or the connection is done a second time) there is
    // nothing to count down.
    if (!ActiveURL) {
        return rma::kOk;
    }
    std::printf("ActiveURL is  %s \n", ActiveURL->c_str());
    std::printf("Deleting %s from active_connection table\n", ActiveURL->c_str());
    // A player whose arrival was not counted (refused, or failed at the database) has nothing to
    // take back: counting it down would take another player's count.
    if (counted_) {
        TheOwedCounts().Count(*ActiveURL, CountStep::kDown);
    }
    counted_ = false;
    ActiveURL.reset();
    return rma::kOk;
}

rma::Result CounterMonitor::CompleteUrlCheck(rma::Result /*status*/,
                                             rma::IRMARequest* /*request*/) {
    return rma::kUnexpected;
}

}  // namespace monitor

extern "C" __attribute__((visibility("default"))) rma::Result RMACreateInstance(
    rma::IUnknown** out) {
    return monitor::CreateInstance<monitor::CounterMonitor, rma::IRMAPlugin>(out);
}
