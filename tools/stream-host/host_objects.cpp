/*
 * Implements the counted objects that the simulated server hands to plug-ins, and the property
 * registry they share. Each object registers itself with a Tracker when it is constructed and
 * unregisters when it is destroyed, so Tracker::Alive can list leftover references in creation
 * order. The Registry keeps two maps, id to Property and name to id, under one mutex that also
 * guards each PropWatch's response, root flag and watched ids. Add, Set and Delete run under that
 * lock and queue one Pending for each interested watch, taking a reference on its response.
 * Deliver later runs those callbacks without the lock and gives the references back, and
 * ClearWatches gives them back without delivering.
 */
#include "host_objects.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

namespace streamhost {

void Tracker::Add(HostObject* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each Add takes the next sequence number, so an object built at an address freed earlier
    // still sorts as the newest.
    alive_[object] = next_++;
}

void Tracker::Remove(HostObject* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    alive_.erase(object);
}

std::vector<std::string> Tracker::Alive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::pair<std::uint64_t, HostObject*>> ordered;
    for (const auto& [object, order] : alive_) {
        ordered.emplace_back(order, object);
    }
    // The map is ordered by address, so sorting the (order, object) pairs is what puts the lines
    // in creation order.
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> lines;
    for (const auto& [order, object] : ordered) {
        // A line reads like "registry 2" for a registry that still holds two references.
        lines.push_back(object->label() + " " + std::to_string(object->count()));
    }
    return lines;
}

HostObject::HostObject(Tracker& tracker, std::string label)
    : tracker_(tracker), label_(std::move(label)) {
    // Registration happens in the base constructor and removal in the base destructor, so the
    // tracker lists an object only between these two points.
    tracker_.Add(this);
}

HostObject::~HostObject() {
    tracker_.Remove(this);
}

Buffer::Buffer(Tracker& tracker, std::string text)
    : Counted(tracker, "buffer \"" + text + "\""), text_(std::move(text)) {}

Request::Request(Tracker& tracker, std::string label, std::string url)
    : Counted(tracker, std::move(label)), url_(std::move(url)) {}

rma::Result Request::GetURL(const char*& url) {
    // The pointer refers into url_, so it lasts only as long as this request.
    url = url_.c_str();
    return rma::kOk;
}

Service::Service(Tracker& tracker, std::string label, const rma::Guid& iid)
    : Counted(tracker, std::move(label)), iid_(iid) {}

rma::Result Service::QueryInterface(const rma::Guid& iid, void** out) {
    // Only the iid given at construction is answered here; anything else goes to the base, which
    // answers IUnknown and refuses the rest.
    if (rma::SameGuid(iid, iid_)) {
        AddRef();
        *out = static_cast<rma::IUnknown*>(this);
        return rma::kOk;
    }
    return Counted::QueryInterface(iid, out);
}

Response::Response(Tracker& tracker, std::string label, std::FILE* log)
    : Counted(tracker, std::move(label)), log_(log) {}

rma::Result Response::Record(const char* answer, rma::Result status) {
    // The status is printed as eight upper-case hexadecimal digits after the answer's name; the
    // result is kOk whatever the status.
    std::fprintf(log_, "%s: %s 0x%08" PRIX32 "\n", label().c_str(), answer, status);
    return rma::kOk;
}

rma::Result Response::OnConnectionDone(rma::Result status) {
    return Record("OnConnectionDone", status);
}
rma::Result Response::OnURLDone(rma::Result status) {
    return Record("OnURLDone", status);
}
rma::Result Response::OnBeginDone(rma::Result status) {
    return Record("OnBeginDone", status);
}
rma::Result Response::OnPauseDone(rma::Result status) {
    return Record("OnPauseDone", status);
}
rma::Result Response::OnStopDone(rma::Result status) {
    return Record("OnStopDone", status);
}

PropWatch::PropWatch(Tracker& tracker, std::string label, Registry& registry)
    : Counted(tracker, std::move(label)), registry_(registry) {
    // The watch holds a reference on its registry so that registry_ stays valid until the
    // destructor, which releases it as its last step.
    registry_.AddRef();
    std::lock_guard<std::mutex> lock(registry_.mutex_);
    registry_.watches_.insert(this);
}

PropWatch::~PropWatch() {
    // Clear nulls the response under the lock before the watch leaves watches_, so between these
    // two steps QueueLocked skips this watch.
    Clear();
    {
        std::lock_guard<std::mutex> lock(registry_.mutex_);
        registry_.watches_.erase(this);
    }
    registry_.Release();
}

rma::Result PropWatch::Init(rma::IRMAPropWatchResponse* response) {
    if (response == nullptr) {
        return rma::kUnexpected;
    }
    // The new response is referenced before the old one is released, so calling Init twice with
    // the same response keeps it alive: its count goes up, then back down.
    response->AddRef();
    rma::IRMAPropWatchResponse* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(registry_.mutex_);
        old = std::exchange(response_, response);
    }
    // Releasing outside the lock keeps any code run by that release from waiting on a mutex this
    // thread holds.
    if (old != nullptr) {
        old->Release();
    }
    return rma::kOk;
}

rma::Result PropWatch::SetWatchOnRoot() {
    std::lock_guard<std::mutex> lock(registry_.mutex_);
    // This matters only for properties whose parent is 0, the top-level names; see QueueLocked.
    onRoot_ = true;
    return rma::kOk;
}

std::uint32_t PropWatch::SetWatchByName(const char* name) {
    if (name == nullptr) {
        // A null or unknown name returns 0, the value that names no property.
        return 0;
    }
    std::lock_guard<std::mutex> lock(registry_.mutex_);
    const auto found = registry_.ids_.find(name);
    if (found == registry_.ids_.end()) {
        return 0;
    }
    // The id is returned because callbacks carry ids, not names.
    watched_.insert(found->second);
    return found->second;
}

void PropWatch::Clear() {
    rma::IRMAPropWatchResponse* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(registry_.mutex_);
        // Clear keeps the watch registered, so Init can give it a new response later.
        old = std::exchange(response_, nullptr);
        watched_.clear();
        onRoot_ = false;
    }
    if (old != nullptr) {
        old->Release();
    }
}

Registry::Registry(Tracker& tracker, std::FILE* log, std::uint32_t firstId)
    : Counted(tracker, "registry"),
      log_(log),
      tracker_(tracker),
      nextId_(firstId == 0 ? 1 : firstId) {}

Registry::~Registry() {
    // Callbacks that were never delivered give back their references.
    for (const Pending& pending : pending_) {
        // Each pending entry holds the one reference that QueueLocked took.
        pending.response->Release();
    }
}

rma::Result Registry::CreatePropWatch(rma::IRMAPropWatch*& watch) {
    // The counter is shared by every registry in the process, so labels run "property watch 1",
    // "property watch 2" and on across registries; the caller owns the watch's single starting
    // reference.
    static std::atomic<int> watches{0};
    watch = new PropWatch(tracker_, "property watch " + std::to_string(++watches), *this);
    return rma::kOk;
}

rma::Result Registry::Lookup(const char* name, rma::PropType type, rma::IRMABuffer*& value) {
    value = nullptr;
    if (name == nullptr) {
        return rma::kUnexpected;
    }
    std::string text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto id = ids_.find(name);
        if (id == ids_.end()) {
            return rma::kUnexpected;
        }
        // Add and DeleteLocked keep ids_ and properties_ in step, so each id found in ids_ has its
        // Property.
        const Property& property = properties_.at(id->second);
        // A type mismatch fails like an unknown name: GetStrByName on a buffer property yields
        // kUnexpected and a null value.
        if (property.type != type) {
            return rma::kUnexpected;
        }
        text = property.value;
    }
    // The value is copied under the lock and the Buffer is made outside it; the caller owns its
    // single reference.
    value = new Buffer(tracker_, std::move(text));
    return rma::kOk;
}

rma::Result Registry::GetStrByName(const char* name, rma::IRMABuffer*& value) {
    return Lookup(name, rma::PropType::kString, value);
}

rma::Result Registry::GetBufByName(const char* name, rma::IRMABuffer*& value) {
    return Lookup(name, rma::PropType::kBuffer, value);
}

rma::Result Registry::GetPropName(std::uint32_t id, rma::IRMABuffer*& name) {
    // The output is nulled first so that the failing path leaves it null.
    name = nullptr;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = properties_.find(id);
        if (found == properties_.end()) {
            return rma::kUnexpected;
        }
        text = found->second.name;
    }
    name = new Buffer(tracker_, std::move(text));
    return rma::kOk;
}

void Registry::QueueLocked(Event event, const Property& property, std::uint32_t id) {
    for (PropWatch* watch : watches_) {
        // Watches with no response, never initialised or cleared, hear nothing.
        if (watch->response_ == nullptr) {
            continue;
        }
        // A watch hears of the children of what it watches (the root's children when it watches
        // the root) and of the watched property itself.
        const bool parentWatched =
            property.parent == 0 ? watch->onRoot_ : watch->watched_.count(property.parent);
        // Added events reach only the watchers of the parent, never the watchers of the id itself.
        // Example: a watch holding id 5 for "LiveConnections.c1" queues an added event for
        // "LiveConnections.c1.FileName" (parent 5), and modified or deleted events for id 5.
        const bool selfWatched = event != Event::kAdded && watch->watched_.count(id);
        if (!parentWatched && !selfWatched) {
            continue;
        }
        // One reference is taken per queued entry; Deliver, ClearWatches or the destructor gives
        // it back.
        watch->response_->AddRef();
        pending_.push_back({event, watch->response_, id, property.type, property.parent});
    }
}

bool Registry::Add(const std::string& name, rma::PropType type, const std::string& value,
                   std::string& error) {
    std::uint32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // "a.b" passes, while "", ".a" and "a." do not; "a..b" passes here but fails below,
        // because its parent "a." can never be a name.
        if (name.empty() || name.front() == '.' || name.back() == '.') {
            error = "not a property name: " + name;
            return false;
        }
        if (ids_.count(name)) {
            error = "property exists: " + name;
            return false;
        }
        std::uint32_t parent = 0;
        // Only the last dot splits: "LiveConnections.c1.FileName" looks up "LiveConnections.c1" as
        // its parent, which must exist and be composite.
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) {
            const auto found = ids_.find(name.substr(0, dot));
            if (found == ids_.end() ||
                properties_.at(found->second).type != rma::PropType::kComposite) {
                error = "no composite property above " + name;
                return false;
            }
            parent = found->second;
        }
        id = nextId_++;
        // With firstId 0xFFFFFFFF, that id is handed out and the counter then wraps past 0
        // straight to 1.
        if (nextId_ == 0) {
            nextId_ = 1;  // 0 names no property
        }
        Property& property = properties_[id];
        // A new property starts with no children; its id joins the parent's list so that
        // DeleteLocked can find the subtree.
        property = Property{name, type, value, parent, {}};
        ids_[name] = id;
        if (parent != 0) {
            properties_.at(parent).children.push_back(id);
        }
        QueueLocked(Event::kAdded, property, id);
    }
    std::fprintf(log_, "property %" PRIu32 " %s\n", id, name.c_str());
    return true;
}

bool Registry::Set(const std::string& name, const std::string& value, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = ids_.find(name);
    if (found == ids_.end()) {
        error = "no property " + name;
        return false;
    }
    Property& property = properties_.at(found->second);
    // Composites only group children, so a Set on one is refused and nothing is queued.
    if (property.type == rma::PropType::kComposite) {
        error = "a composite property has no value: " + name;
        return false;
    }
    property.value = value;
    QueueLocked(Event::kModified, property, found->second);
    return true;
}

void Registry::DeleteLocked(std::uint32_t id) {
    // Children go first, as the server takes a subtree down from its leaves.
    const std::vector<std::uint32_t> children = properties_.at(id).children;
    for (std::uint32_t child : children) {
        DeleteLocked(child);
    }
    // The property is copied because properties_.erase below destroys the original while its name
    // and parent are still needed.
    const Property property = properties_.at(id);
    // The event is queued before the id leaves watched_, so a watch on this very property still
    // hears of its deletion.
    QueueLocked(Event::kDeleted, property, id);
    for (PropWatch* watch : watches_) {
        // The id is dropped from every watch, so a later property given the same id is not heard
        // through an old watch.
        watch->watched_.erase(id);
    }
    if (property.parent != 0) {
        auto& siblings = properties_.at(property.parent).children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    }
    ids_.erase(property.name);
    properties_.erase(id);
    std::fprintf(log_, "property deleted %" PRIu32 " %s\n", id, property.name.c_str());
}

bool Registry::Delete(const std::string& name, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = ids_.find(name);
    if (found == ids_.end()) {
        error = "no property " + name;
        return false;
    }
    DeleteLocked(found->second);
    return true;
}

std::uint32_t Registry::IdOf(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = ids_.find(name);
    return found == ids_.end() ? 0 : found->second;
}

void Registry::Deliver() {
    std::vector<Pending> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping the queue out under the lock means events that callbacks queue now wait for the
        // next Deliver.
        batch.swap(pending_);
    }
    for (const Pending& pending : batch) {
        switch (pending.event) {
            case Event::kAdded:
                pending.response->AddedProp(pending.id, pending.type, pending.parent);
                break;
            case Event::kModified:
                pending.response->ModifiedProp(pending.id, pending.type, pending.parent);
                break;
            case Event::kDeleted:
                pending.response->DeletedProp(pending.id, pending.parent);
                break;
        }
        // Gives back the reference QueueLocked took for this entry.
        pending.response->Release();
    }
}

void Registry::ClearWatches() {
    std::vector<PropWatch*> watches;
    std::vector<Pending> undelivered;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Watches get an extra reference under the lock and are cleared after it, since Clear
        // takes the same mutex. If giving back a response ends a watch's last other reference, its
        // destructor runs at the Release below and takes it out of watches_, not while this loop
        // reads it.
        undelivered.swap(pending_);
        for (PropWatch* watch : watches_) {
            watch->AddRef();
            watches.push_back(watch);
        }
    }
    for (const Pending& pending : undelivered) {
        pending.response->Release();
    }
    for (PropWatch* watch : watches) {
        watch->Clear();
        watch->Release();
    }
}

Context::Context(Tracker& tracker, Registry& registry, std::vector<rma::Guid> refused)
    : Counted(tracker, "context"), refused_(std::move(refused)) {
    registry_.hold(&registry);
    service000_.adopt(new Service(tracker, "service " + FormatGuid(rma::kIidContextService000),
                                  rma::kIidContextService000));
    service101_.adopt(new Service(tracker, "service " + FormatGuid(rma::kIidContextService101),
                                  rma::kIidContextService101));
    service800_.adopt(new Service(tracker, "service " + FormatGuid(rma::kIidContextService800),
                                  rma::kIidContextService800));
}

rma::Result Context::QueryInterface(const rma::Guid& iid, void** out) {
    *out = nullptr;
    // Refused ids are checked first, so even the registry or IUnknown itself can be refused; out
    // is already null.
    for (const rma::Guid& refused : refused_) {
        if (rma::SameGuid(iid, refused)) {
            return rma::kNoInterface;
        }
    }
    if (rma::SameGuid(iid, rma::kIidIRMARegistry)) {
        // The registry answers for itself, and the reference it adds belongs to the caller.
        return registry_->QueryInterface(iid, out);
    }
    // The array holds references to the constant ids and lasts only for this call.
    const std::pair<const rma::Guid&, Service*> services[] = {
        {rma::kIidContextService000, service000_.get()},
        {rma::kIidContextService101, service101_.get()},
        {rma::kIidContextService800, service800_.get()},
    };
    for (const auto& [serviceIid, service] : services) {
        if (rma::SameGuid(iid, serviceIid)) {
            return service->QueryInterface(iid, out);
        }
    }
    return Counted::QueryInterface(iid, out);
}

std::string FormatGuid(const rma::Guid& g) {
    char text[40];
    // The output is 38 characters plus the terminator, which fits the 40-byte buffer.
    std::snprintf(text, sizeof text, "{%08" PRIX32 "-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

bool ParseGuid(const std::string& text, rma::Guid& guid) {
    unsigned int d1 = 0, d2 = 0, d3 = 0, b[8] = {};
    int used = 0;
    // %n records how many characters were read and is not among the 11 counted conversions.
    // Requiring it, and the whole text, to be 38 long (8+4+4+4+12 hex digits, four dashes, two
    // braces) makes each width exact and rejects trailing text.
    if (std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &d1, &d2, &d3, &b[0],
                    &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &used) != 11 ||
        static_cast<std::size_t>(used) != text.size() || text.size() != 38) {
        return false;
    }
    guid.data1 = d1;
    guid.data2 = static_cast<std::uint16_t>(d2);
    guid.data3 = static_cast<std::uint16_t>(d3);
    for (int i = 0; i < 8; ++i) {
        guid.data4[i] = static_cast<std::uint8_t>(b[i]);
    }
    return true;
}

}  // namespace streamhost
