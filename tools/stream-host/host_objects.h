#pragma once
// The objects our simulated streaming server hands to plug-ins: buffers, requests, the player
// controller, the connection response, the registry with its property watches, and the plug-in
// context. Every object is counted; the tracker knows which are still alive, so the server can
// tell at the end which references a plug-in never gave back.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "rma/held.h"
#include "rma/rma_interfaces.h"

namespace streamhost {

class HostObject;

// The objects of one server that are still alive.
class Tracker {
public:
    void Add(HostObject* object);
    void Remove(HostObject* object);
    // "label count" for every object still alive, in the order of creation.
    std::vector<std::string> Alive() const;

private:
    mutable std::mutex mutex_;
    std::uint64_t next_ = 0;
    std::map<HostObject*, std::uint64_t> alive_;
};

class HostObject {
public:
    HostObject(Tracker& tracker, std::string label);
    virtual ~HostObject();
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    const std::string& label() const { return label_; }
    std::int32_t count() const { return refs_.load(); }

protected:
    std::atomic<std::int32_t> refs_{1};

private:
    Tracker& tracker_;
    std::string label_;
};

// IUnknown for an object of one interface. A new object starts with one reference, its
// creator's.
template <class Interface, rma::Guid Iid>
class Counted : public Interface, public HostObject {
public:
    using HostObject::HostObject;

    rma::Result QueryInterface(const rma::Guid& iid, void** out) override {
        if (rma::SameGuid(iid, rma::kIidIUnknown) || rma::SameGuid(iid, Iid)) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return rma::kOk;
        }
        *out = nullptr;
        return rma::kNoInterface;
    }
    std::uint32_t AddRef() override { return refs_.fetch_add(1) + 1; }
    std::uint32_t Release() override {
        const std::int32_t count = refs_.fetch_sub(1) - 1;
        if (count == 0) {
            delete this;
        }
        return count;
    }
};

class Buffer final : public Counted<rma::IRMABuffer, rma::kIidIRMABuffer> {
public:
    Buffer(Tracker& tracker, std::string text);
    rma::Result Placeholder3() override { return rma::kNotImplemented; }
    rma::Result Placeholder4() override { return rma::kNotImplemented; }
    rma::Result Placeholder5() override { return rma::kNotImplemented; }
    rma::Result Placeholder6() override { return rma::kNotImplemented; }
    const char* GetBuffer() override { return text_.c_str(); }

private:
    std::string text_;
};

class Request final : public Counted<rma::IRMARequest, rma::kIidIRMARequest> {
public:
    Request(Tracker& tracker, std::string label, std::string url);
    rma::Result Placeholder3() override { return rma::kNotImplemented; }
    rma::Result Placeholder4() override { return rma::kNotImplemented; }
    rma::Result Placeholder5() override { return rma::kNotImplemented; }
    rma::Result Placeholder6() override { return rma::kNotImplemented; }
    rma::Result Placeholder7() override { return rma::kNotImplemented; }
    rma::Result GetURL(const char*& url) override;

private:
    std::string url_;
};

class PlayerController final
    : public Counted<rma::IRMAPlayerController, rma::kIidIRMAPlayerController> {
public:
    using Counted::Counted;
};

// A service that the context offers and nobody calls.
class Service final : public Counted<rma::IUnknown, rma::kIidIUnknown> {
public:
    Service(Tracker& tracker, std::string label, const rma::Guid& iid);
    rma::Result QueryInterface(const rma::Guid& iid, void** out) override;

private:
    rma::Guid iid_;
};

// Writes every answer of one plug-in object of one player connection to the log.
class Response final
    : public Counted<rma::IRMAPlayerConnectionResponse, rma::kIidIRMAPlayerConnectionResponse> {
public:
    Response(Tracker& tracker, std::string label, std::FILE* log);
    rma::Result OnConnectionDone(rma::Result status) override;
    rma::Result OnURLDone(rma::Result status) override;
    rma::Result OnBeginDone(rma::Result status) override;
    rma::Result OnPauseDone(rma::Result status) override;
    rma::Result OnStopDone(rma::Result status) override;

private:
    rma::Result Record(const char* answer, rma::Result status);

    std::FILE* log_;
};

class Registry;

class PropWatch final : public Counted<rma::IRMAPropWatch, rma::kIidIRMAPropWatch> {
public:
    PropWatch(Tracker& tracker, std::string label, Registry& registry);
    ~PropWatch() override;
    rma::Result Init(rma::IRMAPropWatchResponse* response) override;
    rma::Result SetWatchOnRoot() override;
    std::uint32_t SetWatchByName(const char* name) override;

    // The server stops calling back: gives back the response.
    void Clear();

private:
    friend class Registry;
    Registry& registry_;
    // Guarded by the registry's mutex.
    rma::IRMAPropWatchResponse* response_ = nullptr;
    bool onRoot_ = false;
    std::set<std::uint32_t> watched_;
};

// The registry of named properties. Names are dotted paths: "LiveConnections.c1.FileName" lies
// under "LiveConnections.c1". Watch callbacks are queued and delivered by Deliver(), which the
// server calls after each command, as its scheduler would.
class Registry final : public Counted<rma::IRMARegistry, rma::kIidIRMARegistry> {
public:
    Registry(Tracker& tracker, std::FILE* log, std::uint32_t firstId = 1);
    ~Registry() override;

    rma::Result CreatePropWatch(rma::IRMAPropWatch*& watch) override;
    rma::Result GetStrByName(const char* name, rma::IRMABuffer*& value) override;
    rma::Result GetBufByName(const char* name, rma::IRMABuffer*& value) override;
    rma::Result GetPropName(std::uint32_t id, rma::IRMABuffer*& name) override;
    rma::Result Placeholder4() override { return rma::kNotImplemented; }
    rma::Result Placeholder5() override { return rma::kNotImplemented; }
    rma::Result Placeholder6() override { return rma::kNotImplemented; }
    rma::Result Placeholder7() override { return rma::kNotImplemented; }
    rma::Result Placeholder8() override { return rma::kNotImplemented; }
    rma::Result Placeholder9() override { return rma::kNotImplemented; }
    rma::Result Placeholder10() override { return rma::kNotImplemented; }
    rma::Result Placeholder12() override { return rma::kNotImplemented; }
    rma::Result Placeholder13() override { return rma::kNotImplemented; }
    rma::Result Placeholder14() override { return rma::kNotImplemented; }
    rma::Result Placeholder15() override { return rma::kNotImplemented; }
    rma::Result Placeholder17() override { return rma::kNotImplemented; }
    rma::Result Placeholder18() override { return rma::kNotImplemented; }
    rma::Result Placeholder19() override { return rma::kNotImplemented; }
    rma::Result Placeholder20() override { return rma::kNotImplemented; }
    rma::Result Placeholder21() override { return rma::kNotImplemented; }
    rma::Result Placeholder22() override { return rma::kNotImplemented; }
    rma::Result Placeholder23() override { return rma::kNotImplemented; }
    rma::Result Placeholder24() override { return rma::kNotImplemented; }
    rma::Result Placeholder25() override { return rma::kNotImplemented; }
    rma::Result Placeholder26() override { return rma::kNotImplemented; }

    // The server's own side. Each returns false with a reason when the name does not fit.
    bool Add(const std::string& name, rma::PropType type, const std::string& value,
             std::string& error);
    bool Set(const std::string& name, const std::string& value, std::string& error);
    bool Delete(const std::string& name, std::string& error);
    // 0 when there is no such property.
    std::uint32_t IdOf(const std::string& name) const;

    // Runs the queued watch callbacks, outside the registry's lock, since they call back in.
    void Deliver();
    // Gives back the responses of every watch, so that plug-in objects and their watches can go.
    void ClearWatches();

private:
    friend class PropWatch;
    struct Property {
        std::string name;
        rma::PropType type;
        std::string value;
        std::uint32_t parent;
        std::vector<std::uint32_t> children;
    };
    enum class Event { kAdded, kModified, kDeleted };
    struct Pending {
        Event event;
        rma::IRMAPropWatchResponse* response;  // one reference held until delivered
        std::uint32_t id;
        rma::PropType type;
        std::uint32_t parent;
    };

    rma::Result Lookup(const char* name, rma::PropType type, rma::IRMABuffer*& value);
    void QueueLocked(Event event, const Property& property, std::uint32_t id);
    void DeleteLocked(std::uint32_t id);

    std::FILE* log_;
    Tracker& tracker_;
    mutable std::mutex mutex_;
    std::uint32_t nextId_ = 1;
    std::map<std::uint32_t, Property> properties_;
    std::map<std::string, std::uint32_t> ids_;
    std::set<PropWatch*> watches_;
    std::vector<Pending> pending_;
};

// The plug-in context: offers the registry and the services, except those the server was told
// to refuse.
class Context final : public Counted<rma::IUnknown, rma::kIidIUnknown> {
public:
    Context(Tracker& tracker, Registry& registry, std::vector<rma::Guid> refused);
    rma::Result QueryInterface(const rma::Guid& iid, void** out) override;

private:
    std::vector<rma::Guid> refused_;
    rma::Held<Registry> registry_;
    rma::Held<Service> service000_;
    rma::Held<Service> service101_;
    rma::Held<Service> service800_;
};

std::string FormatGuid(const rma::Guid& guid);
bool ParseGuid(const std::string& text, rma::Guid& guid);

}  // namespace streamhost
