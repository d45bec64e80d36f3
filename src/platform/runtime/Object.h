// src/platform/runtime/Object.h: the base of scene objects and components, and weak references to them.
#pragma once

#include <memory>

// Anything a reference can point at. Its life token expires when the engine destroys it.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    std::weak_ptr<void> lifeToken() const { return life_; }
    bool alive() const { return life_ != nullptr; }

protected:
    friend class Scene;
    void expire() { life_.reset(); }

private:
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

// A weak reference: reports a destroyed target as absent.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) token_ = target->lifeToken();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> token_;
};
