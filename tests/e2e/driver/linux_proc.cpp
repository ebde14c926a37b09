// What Linux says of a program's process, read through Z:\proc.
#include "linux_proc.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Pids handed out by ClaimUnixPid and not yet given back, so that two running copies of one
// program get different pids.
std::vector<int> claimedPids;

// Empty when the file cannot be opened, as when its process has just ended; callers then find no
// match or count 0.
std::string ReadUnixFile(const std::string& path)
{
    std::string content;
    const HANDLE handle = CreateFileA(("Z:" + path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return content;
    char chunk[4096];
    DWORD read = 0;
    // Read until nothing more comes, as files under /proc report a size of 0.
    while (ReadFile(handle, chunk, sizeof chunk, &read, nullptr) && read > 0)
        content.append(chunk, read);
    CloseHandle(handle);
    return content;
}

// The numbered entries of a folder: processes in \proc, threads in a process's task folder.
std::vector<std::string> NumberedEntries(const std::string& path)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(("Z:" + path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // This also passes over "." and "..", which would upset the counts.
        if (found.cFileName[0] >= '0' && found.cFileName[0] <= '9')
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

}  // namespace

// Takes the first unclaimed process with `exe` in its command line and this session's WINEPREFIX
// in its environment; 0 if there is none.
int ClaimUnixPid(const std::string& exe)
{
    char prefix[MAX_PATH] = "";
    GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    // Entries in environ end in a NUL: with it, a prefix /tmp/a does not match /tmp/ab.
    const std::string marker = std::string("WINEPREFIX=") + prefix + '\0';
    for (const std::string& name : NumberedEntries("\\proc")) {
        const int pid = std::atoi(name.c_str());
        if (std::find(claimedPids.begin(), claimedPids.end(), pid) != claimedPids.end() ||
            ReadUnixFile("\\proc\\" + name + "\\cmdline").find(exe) == std::string::npos ||
            ReadUnixFile("\\proc\\" + name + "\\environ").find(marker) == std::string::npos)
            continue;
        claimedPids.push_back(pid);
        return pid;
    }
    return 0;
}

// Linux reuses pids: one left claimed would hide a later process that was given the same number.
void ReleaseUnixPid(int pid)
{
    claimedPids.erase(std::remove(claimedPids.begin(), claimedPids.end(), pid), claimedPids.end());
}

// Sums the threads alive now; the time of those that have ended is not in it.
double CpuMs(int pid)
{
    const std::string tasks = "\\proc\\" + std::to_string(pid) + "\\task";
    double ns = 0;
    for (const std::string& task : NumberedEntries(tasks))
        ns += std::atof(ReadUnixFile(tasks + "\\" + task + "\\schedstat").c_str());
    return ns / 1e6;
}

double PrivateMiB(int pid)
{
    const std::string status = ReadUnixFile("\\proc\\" + std::to_string(pid) + "\\status");
    const size_t at = status.find("RssAnon:");
    // Skips the 8 characters of the label; the value is in kB, so 2048 gives 2.
    return at == std::string::npos ? 0 : std::atof(status.c_str() + at + 8) / 1024;
}

int ThreadCount(int pid)
{
    return static_cast<int>(NumberedEntries("\\proc\\" + std::to_string(pid) + "\\task").size());
}

int OpenDescriptors(int pid)
{
    return static_cast<int>(NumberedEntries("\\proc\\" + std::to_string(pid) + "\\fd").size());
}
