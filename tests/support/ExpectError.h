#pragma once
// Expects f to raise E with exactly the given message.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace testsupport {

template <class E>
void ExpectError(const std::function<void()>& f, std::wstring_view message) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

}  // namespace testsupport
