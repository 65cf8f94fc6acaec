#pragma once
// The exit codes of plant_fault that are its own.

constexpr int kSurvived = 0;
constexpr int kHeapDamageSeen = 0x48;
constexpr int kUnknownFault = 2;
