#include "foundation/uVsMulticastEvent.h"

#include <algorithm>

void TVsMulticastEvent<void>::AddMethod(const TVsMethodPointer& aMethod) {
    theHandlers.push_back(aMethod);
}

void TVsMulticastEvent<void>::RemoveMethod(const TVsMethodPointer& aMethod) {
    auto it = std::find(theHandlers.begin(), theHandlers.end(), aMethod);
    if (it != theHandlers.end()) theHandlers.erase(it);
}

int TVsMulticastEvent<void>::IndexOfMethod(const TVsMethodPointer& aMethod) const {
    auto it = std::find(theHandlers.begin(), theHandlers.end(), aMethod);
    return it == theHandlers.end() ? -1 : static_cast<int>(it - theHandlers.begin());
}
