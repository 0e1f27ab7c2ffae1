#pragma once
// One counted reference on a component-model interface, given back when replaced or destroyed.
#include <utility>

namespace rma {

template <class T>
class Held {
public:
    Held() = default;
    ~Held() { reset(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // Takes over a reference that the caller already owns (an out pointer of a call).
    void adopt(T* p) {
        reset();
        p_ = p;
    }
    // Takes a reference of its own on p.
    void hold(T* p) {
        if (p != nullptr) {
            p->AddRef();
        }
        adopt(p);
    }
    void reset() {
        if (T* old = std::exchange(p_, nullptr)) {
            old->Release();
        }
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out pointers of queries: the previous reference is given back first.
    void** out() {
        reset();
        return reinterpret_cast<void**>(&p_);
    }

private:
    T* p_ = nullptr;
};

}  // namespace rma
