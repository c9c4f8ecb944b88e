#pragma once
#include <cstdint>
#include <memory>

namespace tw {

class Object;

// The shared liveness cell of one engine object. Refs keep the cell, never the object.
struct Handle {
    Object* object = nullptr;
};

// Base of everything the engine owns and hands out references to.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t instanceId() const { return id_; }
    const std::shared_ptr<Handle>& handle() const { return handle_; }
    // False from the moment the object is destroyed (even before it is freed).
    bool alive() const { return !gone_; }

protected:
    // Makes the object absent for every Ref and lookup from now on.
    void MarkGone() {
        handle_->object = nullptr;
        gone_ = true;
    }

private:
    std::shared_ptr<Handle> handle_;
    uint64_t id_;
    bool gone_ = false; // mirrors the handle, so the frame loop need not follow it

};

// A weak reference that reads as empty once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : handle_(p ? p->handle() : nullptr), ptr_(p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : handle_(other.rawHandle()), ptr_(other.rawPointer()) {}

    T* get() const { return handle_ && handle_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { handle_.reset(); ptr_ = nullptr; }

    // For conversions and remapping; never dereference these directly.
    const std::shared_ptr<Handle>& rawHandle() const { return handle_; }
    T* rawPointer() const { return ptr_; }

private:
    std::shared_ptr<Handle> handle_;
    T* ptr_ = nullptr;
};

} // namespace tw
