#pragma once
// Every field of a plotter information as a number, read through the getters in field order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Plugins/Torvel/uIKvPlotterInfo.h"

inline std::vector<int64_t> PlotterValues(IKvPlotterInfo* aInfo) {
    std::vector<int64_t> v;
#define KV_READ(Name, Type)                        \
    {                                              \
        Type value{};                              \
        EXPECT_EQ(aInfo->Get##Name(&value), S_OK); \
        v.push_back(static_cast<int64_t>(value));  \
    }
    KV_PLOTTER_FIELDS(KV_READ)
#undef KV_READ
    return v;
}
