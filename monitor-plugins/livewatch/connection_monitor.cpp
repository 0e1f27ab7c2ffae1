/*
 * Mirrors the server's live connections into the live_connection table through a registry property
 * watch. InitPlugin must succeed first: it gathers the registry and the context services, creates
 * the watch, watches the root and "LiveConnections", and clears both connection tables. The server
 * then calls AddedProp for each new property; only children of the watched property are resolved
 * to a stream path by GetLiveConnectionPath and inserted with their registry id as cid.
 * DeletedProp removes the row of whatever id it is given.
 */
#include "connection_monitor.h"

#include <cstdio>

#include "db_actions.h"

namespace monitor {

namespace {

constexpr const char* kLiveConnections = "LiveConnections";

// Gives a registry buffer back when the lookup that got it ends.
using HeldBuffer = rma::Held<rma::IRMABuffer>;

// Dereferences the held buffer, so callers pass only one that checked() has accepted; a null text
// reads as empty.
const char* Text(const HeldBuffer& buffer) {
    const char* text = buffer->GetBuffer();
    return text != nullptr ? text : "";
}

// Keeps the id's bits but reads them as signed for %i, so an id of 0x80000000 or above prints
// negative.
std::int32_t Signed(std::uint32_t id) {
    return static_cast<std::int32_t>(id);
}

}  // namespace

void* ConnectionMonitor::Interface(const rma::Guid& iid) {
    if (rma::SameGuid(iid, rma::kIidIRMAPlugin)) {
        return static_cast<rma::IRMAPlugin*>(this);
    }
    if (rma::SameGuid(iid, rma::kIidIRMAPropWatchResponse)) {
        return static_cast<rma::IRMAPropWatchResponse*>(this);
    }
    // IUnknown answers through the IRMAPlugin base, the same pointer as for kIidIRMAPlugin, so
    // both queries give one identity.
    if (rma::SameGuid(iid, rma::kIidIUnknown)) {
        return static_cast<rma::IRMAPlugin*>(this);
    }
    return nullptr;
}

rma::Result ConnectionMonitor::GetPluginInfo(rma::Bool& loadMultiple, const char*& description,
                                             const char*& copyright, const char*& moreInfoUrl,
                                             std::uint32_t& versionNumber) {
    loadMultiple = 0;
    description = "Quillmoor Connection Monitor Plug-in";
    copyright = "Copyright (C) Quillmoor. All rights reserved.";
    moreInfoUrl = "http://www.quillmoor.com";
    versionNumber = 0x600000E1;
    return rma::kOk;
}

rma::Result ConnectionMonitor::InitPlugin(rma::IUnknown* context) {
    if (context == nullptr) {
        return rma::kUnexpected;
    }
    context_ = context;
    // Each failed step returns kUnexpected with the earlier fields already filled; nothing is
    // watched or cleared until every step passes.
    if (context_->QueryInterface(rma::kIidContextService800, service800_.out()) != rma::kOk) {
        return rma::kUnexpected;
    }
    // Only required to be there; the reference is given back at once.
    rma::Held<rma::IUnknown> service000;
    if (context_->QueryInterface(rma::kIidContextService000, service000.out()) != rma::kOk) {
        return rma::kUnexpected;
    }
    if (context_->QueryInterface(rma::kIidIRMARegistry, registry_.out()) != rma::kOk) {
        return rma::kUnexpected;
    }
    rma::Held<rma::IRMAPropWatch> created;
    rma::IRMAPropWatch* createdWatch = nullptr;
    const rma::Result createResult = registry_->CreatePropWatch(createdWatch);
    // Adopted before the result is checked, so a watch handed back with a failing result is still
    // released.
    created.adopt(createdWatch);
    if (createResult != rma::kOk || !created) {
        return rma::kUnexpected;
    }
    // watch_ takes its own reference through the query; `created` gives its reference back when
    // InitPlugin returns.
    if (created->QueryInterface(rma::kIidIRMAPropWatch, watch_.out()) != rma::kOk) {
        return rma::kUnexpected;
    }
    // Makes this object the receiver of the watch's callbacks before any watch is set.
    watch_->Init(static_cast<rma::IRMAPropWatchResponse*>(this));
    // SetWatches reads this name; an id of 0 stands until the watch is set.
    m_LiveConnections[0].name = kLiveConnections;
    m_LiveConnections[0].id = 0;
    if (context_->QueryInterface(rma::kIidContextService101, service101_.out()) != rma::kOk) {
        return rma::kUnexpected;
    }
    // The result is not checked: a failed watch still lets the plug-in load, with the id left 0.
    SetWatches();
    // Not checked either: an unreachable database only shows in the lines the action writes.
    ClearConnectionTables();
    return rma::kOk;
}

rma::Result ConnectionMonitor::SetWatches() {
    watch_->SetWatchOnRoot();
    // AddedProp compares each new property's parent id with this id; 0 is taken as failure below.
    m_LiveConnections[0].id = watch_->SetWatchByName(m_LiveConnections[0].name.c_str());
    std::printf("debug: set watches =  m_LiveConnections[0].id >> %i \n",
                Signed(m_LiveConnections[0].id));
    if (m_LiveConnections[0].id == 0) {
        return rma::kUnexpected;
    }
    std::fputs("debug: set watches [ OK ]\n", stdout);
    return rma::kOk;
}

rma::Result ConnectionMonitor::FlushLog() {
    std::fflush(stdout);
    return rma::kOk;
}

rma::Result ConnectionMonitor::AddedProp(std::uint32_t id, rma::PropType /*type*/,
                                         std::uint32_t parentId) {
    std::fputs("Tavik: Adding properties\n", stdout);
    std::printf("Tavik: ulParentID is %i\n", Signed(parentId));
    // Only direct children of the watched property are written; every other addition just flushes
    // the output.
    if (parentId == m_LiveConnections[0].id) {
        // A failed lookup leaves the path empty; the row is written all the same.
        std::string path;
        GetLiveConnectionPath(id, path);
        std::printf("ADDING RESULT TO DATABASE %s which id is %i\n ", path.c_str(), Signed(id));
        // The path is cut at its first '?' before writing, so "live/a?x=1" is stored as "live/a".
        InsertLiveConnection(path, id);
    }
    FlushLog();
    return rma::kOk;
}

rma::Result ConnectionMonitor::ModifiedProp(std::uint32_t /*id*/, rma::PropType /*type*/,
                                            std::uint32_t /*parentId*/) {
    FlushLog();
    return rma::kOk;
}

rma::Result ConnectionMonitor::DeletedProp(std::uint32_t id, std::uint32_t parentId) {
    std::printf("Tavik: ulParentID is %i\n", Signed(parentId));
    std::printf("Tavik: ulID is %i\n", Signed(id));
    // Deleted by id whatever the parent; an id with no row changes nothing.
    DeleteLiveConnection(id);
    return rma::kOk;
}

rma::Result ConnectionMonitor::GetLiveConnectionPath(std::uint32_t id, std::string& path) {
    auto failed = [](rma::Result r) {
        std::fputs("failed!", stdout);
        return r;
    };
    // A lookup that reports success but gives no buffer has failed all the same.
    auto checked = [](rma::Result r, const HeldBuffer& got) {
        return r == rma::kOk && !got ? rma::kUnexpected : r;
    };
    if (!registry_) {
        return failed(rma::kUnexpected);
    }

    rma::IRMABuffer* got = nullptr;
    rma::Result r = registry_->GetPropName(id, got);
    HeldBuffer name;
    name.adopt(got);
    if ((r = checked(r, name)) != rma::kOk) {
        return failed(r);
    }

    // Each key is built from the previous answer: for a property named N, N.LongName gives L,
    // L.MountPoint gives the mount point, and N.FileName is appended, so "/live/" and "a.rm" give
    // "/live/a.rm".
    std::string key = std::string(Text(name)) + ".LongName";
    got = nullptr;
    r = registry_->GetBufByName(key.c_str(), got);
    HeldBuffer longName;
    longName.adopt(got);
    if ((r = checked(r, longName)) != rma::kOk) {
        return failed(r);
    }

    key = std::string(Text(longName)) + ".MountPoint";
    // Each buffer is given back as soon as its text has been copied; `name` stays held until the
    // FileName key is built.
    longName.reset();
    got = nullptr;
    r = registry_->GetStrByName(key.c_str(), got);
    HeldBuffer mountPoint;
    mountPoint.adopt(got);
    if ((r = checked(r, mountPoint)) != rma::kOk) {
        return failed(r);
    }
    std::string built = Text(mountPoint);
    mountPoint.reset();

    key = std::string(Text(name)) + ".FileName";
    got = nullptr;
    r = registry_->GetBufByName(key.c_str(), got);
    HeldBuffer fileName;
    fileName.adopt(got);
    std::printf("debug1: output >> %s\n", key.c_str());
    if ((r = checked(r, fileName)) != rma::kOk) {
        return failed(r);
    }
    built += Text(fileName);
    path = std::move(built);
    return rma::kOk;
}

}  // namespace monitor

// Exported with default visibility so the loader can find it; it returns a new ConnectionMonitor
// through `out` as IRMAPlugin.
extern "C" __attribute__((visibility("default"))) rma::Result RMACreateInstance(
    rma::IUnknown** out) {
    return monitor::CreateInstance<monitor::ConnectionMonitor, rma::IRMAPlugin>(out);
}
