// The two workers, HotkeyWatcher and KeySender, factored as one pass each so that a caller can
// drive them pass by pass; a thread runs a worker by repeating its pass until it answers false.
#pragma once

#include <cstdint>

bool HotkeyWatcherPass();  // false once stopRequested is seen: the worker ends
bool KeySenderPass();

// What F4 does, without the watcher's wait: also called on the GUI thread when the session ends.
void PauseSending();

int32_t IntervalForSpeed(int32_t index);
void ReadSpeed();
void CaptureText();
void TypeText();
void PressEnter();
