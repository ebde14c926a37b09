// What a Wine session (tests/e2e/wine-session.sh, whose session file SESSION/e2e/session holds
// them) passes to the programs it runs, in the environment: every variable the driver reads, and
// what it means. Paths are Windows paths, as Wine names the Unix ones on its Z: drive.
#pragma once

#include <string>

// The programs' folder.
const wchar_t ProgramsFolderVariable[] = L"TAPWELL_DIR";
// The folder where the tests leave what shows their work: screenshots, logs.
const wchar_t ArtifactsFolderVariable[] = L"TAPWELL_ARTIFACTS";
// The file that Wine's trace of this run goes to, and its channel (gdi), when the run traces one.
const wchar_t TraceFileVariable[] = L"TAPWELL_TRACE";
const wchar_t TraceChannelVariable[] = L"TAPWELL_TRACE_CHANNEL";
// Why the session has no sound device to listen to, set only when it has none; then
const wchar_t SoundMissingVariable[] = L"TAPWELL_SOUND_MISSING";
// the PulseAudio source that records the session's sink,
const wchar_t SoundSourceVariable[] = L"TAPWELL_SOUND_SOURCE";
// parec, the program that records it (Wine runs a Unix program by such a path),
const wchar_t SoundRecorderVariable[] = L"TAPWELL_SOUND_PAREC";
// the folder for the recordings,
const wchar_t SoundRecordingsVariable[] = L"TAPWELL_SOUND_RECORDINGS";
// and the click as the session's decoder makes it of the programs' button.mp3, raw samples.
const wchar_t SoundClickVariable[] = L"TAPWELL_SOUND_CLICK";
// Beside these, Wine's own: WINEPREFIX names the session's prefix (linux_proc reads it).

// The variable's value, or "" when it is not set.
std::wstring SessionValue(const wchar_t* variable);
