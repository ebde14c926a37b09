// What Linux says of a program's process, read through Z:\proc: Wine 8 answers GetProcessTimes
// for another process with the caller's own times, and gives no private bytes for it.
#pragma once

#include <string>

// The process of this prefix whose command line names the program and that is not claimed yet,
// claimed now; 0 if there is none. Programs are started one at a time, so that it is the one just
// started.
int ClaimUnixPid(const std::string& exe);
void ReleaseUnixPid(int pid);

// CPU time of the process's threads that live now, from the scheduler's nanosecond counts.
double CpuMs(int pid);
// The process's private memory as Linux counts it: its resident anonymous pages.
double PrivateMiB(int pid);
// Its threads, and its open file descriptors: what Wine's handles to files, pipes, sockets and
// sound streams come to on the Linux side (GetProcessHandleCount is a stub under Wine 8).
int ThreadCount(int pid);
int OpenDescriptors(int pid);
