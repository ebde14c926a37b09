// HotkeyWatcher polls F5 and F4; KeySender types the captured text while running is set.
#include "workers.h"

#include "platform.h"
#include "run_state.h"

static const TextUnit RunningText[] = u"Running";
static const TextUnit PausedText[] = u"Paused";

int32_t IntervalForSpeed(int32_t index)
{
    switch (index) {
    case 0: return 1000;
    case 2: return 50;
    default: return 200;  // Medium, and CB_ERR or anything unexpected
    }
}

void ReadSpeed()
{
    RunState.intervalMs.store(IntervalForSpeed(ReadSelectedSpeed()));
    AskForClickSound();
}

void CaptureText()
{
    TextUnit buffer[TextCapacity] = {};
    ReadInputBoxText(buffer, TextCapacity - 1);
    PublishText(buffer);
}

// Text and interval are in place before running turns true, so the sender never sees a
// half-made start. InputBox and SpeedList are hidden before it too: with Tapwell itself in front,
// a unit typed while one of them still had the focus would change the text or the speed.
// running is stored before the status text so its repaint picks green.
static void StartSending()
{
    CaptureText();
    ReadSpeed();
    ShowSendingControl(ControlInputBox, false);
    ShowSendingControl(ControlSpeedList, false);
    RunState.running.store(true);
    SetStatusText(RunningText);
}

void PauseSending()
{
    RunState.running.store(false);
    ShowSendingControl(ControlInputBox, true);
    ShowSendingControl(ControlSpeedList, true);
    SetStatusText(PausedText);
}

bool HotkeyWatcherPass()
{
    if (RunState.stopRequested.load())
        return false;
    if (IsHotKeyDown(HotKeyStart)) {
        if (!RunState.running.load())
            StartSending();
        WaitMs(200);
    } else if (IsHotKeyDown(HotKeyPause)) {
        PauseSending();
        WaitMs(200);
    }
    WaitMs(50);
    return true;
}

void TypeText()
{
    TextUnit snapshot[TextCapacity];
    SnapshotText(snapshot);
    for (int32_t index = 0; snapshot[index] != 0; ++index) {
        if (!RunState.running.load())
            return;
        SendUnitKeystroke(snapshot[index]);
        WaitMs(8);
    }
}

void PressEnter()
{
    SendEnterKeystroke();
}

bool KeySenderPass()
{
    if (RunState.stopRequested.load())
        return false;
    if (RunState.running.load()) {
        TypeText();
        PressEnter();
        WaitMs(RunState.intervalMs.load());
    }
    WaitMs(10);
    return true;
}
