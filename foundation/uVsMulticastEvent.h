#pragma once
// An event with several subscribers: Invoke calls every subscribed method in subscription order.
#include <cstddef>
#include <vector>

#include "platform/rtl/Method.h"

template <typename T = void>
class TVsMulticastEvent;

// A method pointer with its type taken away: the code and the object it is called on.
struct TVsMethodPointer {
    void (*Code)() = nullptr;
    void* Data = nullptr;
    friend bool operator==(const TVsMethodPointer&, const TVsMethodPointer&) noexcept = default;
};

// The handler list, shared by every event type.
template <>
class TVsMulticastEvent<void> {
public:
    TVsMulticastEvent() = default;
    // The dispatcher points at the event itself, so an event is never copied or moved.
    TVsMulticastEvent(const TVsMulticastEvent&) = delete;
    TVsMulticastEvent& operator=(const TVsMulticastEvent&) = delete;
    virtual ~TVsMulticastEvent() = default;

    // Appends; the same method may be subscribed more than once.
    void AddMethod(const TVsMethodPointer& aMethod);
    // Removes the first equal entry; nothing when there is none.
    void RemoveMethod(const TVsMethodPointer& aMethod);
    // Position of the first equal entry, -1 when there is none.
    int IndexOfMethod(const TVsMethodPointer& aMethod) const;
    int Count() const noexcept { return static_cast<int>(theHandlers.size()); }

protected:
    std::vector<TVsMethodPointer> theHandlers;
    TVsMethodPointer theInternalDispatcher;
};

// The event for method-pointer type T, e.g. TVsMulticastEvent<rtl::TNotifyEvent>.
template <typename R, typename... A>
class TVsMulticastEvent<rtl::TMethod<R(A...)>> : public TVsMulticastEvent<> {
public:
    using T = rtl::TMethod<R(A...)>;

    TVsMulticastEvent() { theInvoke = MakeDispatcher(); }

    void Add(const T& aMethod) { AddMethod(Erase(aMethod)); }
    void Remove(const T& aMethod) { RemoveMethod(Erase(aMethod)); }
    int IndexOf(const T& aMethod) const { return IndexOfMethod(Erase(aMethod)); }

    // A method of type T that calls every subscriber; it is valid as long as the event lives.
    const T& Invoke() const noexcept { return theInvoke; }

private:
    static TVsMethodPointer Erase(const T& m) noexcept {
        return {reinterpret_cast<void (*)()>(m.GetCode()), m.GetData()};
    }

    T MakeDispatcher() {
        T dispatcher(&DispatchThunk, this);
        theInternalDispatcher = Erase(dispatcher);
        return dispatcher;
    }

    static R DispatchThunk(void* data, A... args) {
        static_cast<TVsMulticastEvent*>(data)->DispatchToAll(args...);
        return R();
    }

    // Handlers may subscribe or unsubscribe during the walk: the count is read again before each
    // step and each entry is copied out before it is called. An exception ends the walk.
    void DispatchToAll(A... args) {
        for (std::size_t i = 0; i < theHandlers.size(); ++i) {
            const TVsMethodPointer entry = theHandlers[i];
            T(reinterpret_cast<typename T::Code>(entry.Code), entry.Data)(args...);
        }
    }

    T theInvoke;
};
