// The one record shared by the GUI thread and the two workers.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform.h"

constexpr int32_t TextCapacity = 1024;     // units, NUL included
constexpr int32_t MaxCapturedUnits = 1022; // the capture asks for TextCapacity - 1 units with the NUL

struct RunStateRecord {
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<int32_t> intervalMs{200};
    TextUnit text[TextCapacity] = {};      // guarded by the text lock, and nothing else is
};

extern RunStateRecord RunState;

// Both copy a NUL-terminated string whole under the text lock, and do nothing else while holding it.
void PublishText(const TextUnit* source);
void SnapshotText(TextUnit* destination);
