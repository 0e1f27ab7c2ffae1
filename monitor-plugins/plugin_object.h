#pragma once
// What every plug-in object does the same way: it counts its references, deletes itself when the
// last one is given back, and answers QueryInterface from the object's own table of interfaces.
//
// The object derives from PluginObject<Object, Interfaces...> and names, in a member
// `void* Interface(const rma::Guid& iid)`, the pointer that answers each identifier (nullptr for
// none). No virtual operation is added here, so every interface table keeps its slots.
#include <atomic>
#include <cstdint>
#include <new>

#include "rma/rma_interfaces.h"

namespace monitor {

template <class Object, class... Interfaces>
class PluginObject : public Interfaces... {
public:
    PluginObject(const PluginObject&) = delete;
    PluginObject& operator=(const PluginObject&) = delete;

    rma::Result QueryInterface(const rma::Guid& iid, void** out) override {
        *out = static_cast<Object*>(this)->Interface(iid);
        if (*out == nullptr) {
            return rma::kNoInterface;
        }
        AddRef();
        return rma::kOk;
    }

    std::uint32_t AddRef() override { return refCount_.fetch_add(1) + 1; }

    std::uint32_t Release() override {
        const std::int32_t count = refCount_.fetch_sub(1) - 1;
        if (count > 0) {
            return count;
        }
        delete static_cast<Object*>(this);
        return 0;
    }

protected:
    PluginObject() = default;
    ~PluginObject() = default;

private:
    std::atomic<std::int32_t> refCount_{0};
};

// The body of a plug-in's RMACreateInstance: a new object holding the caller's one reference,
// handed out through its `Primary` interface.
template <class Object, class Primary>
rma::Result CreateInstance(rma::IUnknown** out) {
    auto* object = new (std::nothrow) Object();
    if (object == nullptr) {
        *out = nullptr;
        return rma::kOutOfMemory;
    }
    auto* primary = static_cast<Primary*>(object);
    *out = primary;
    primary->AddRef();
    return rma::kOk;
}

}  // namespace monitor
