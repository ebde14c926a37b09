// The GDI objects the program makes and frees.
#include <algorithm>
#include <iterator>
#include <utility>

#include "recorded_basics.h"
#include "recorded_checks.h"

std::vector<std::string> OwnGdiObjects(const RecorderLog& log)
{
    static const char* const Makers[] = {"CreateSolidBrush",   "CreatePen",          "CreateFontIndirectW",
                                         "CreateCompatibleDC", "CreateRoundRectRgn", "LoadBitmapW"};
    std::vector<std::pair<uint64_t, std::string>> live;
    const auto forget = [&](uint64_t handle) {
        for (auto it = live.begin(); it != live.end(); ++it)
            if (it->first == handle) {
                live.erase(it);
                return;
            }
    };
    for (const LoggedCall& call : log.calls) {
        if (std::find(std::begin(Makers), std::end(Makers), call.function) != std::end(Makers) &&
            call.Number("result") != 0)
            live.push_back({call.Number("result"), InFull(call)});
        else if (call.function == "DeleteObject" && call.Number("result"))
            forget(call.Number("object"));
        else if (call.function == "DeleteDC" && call.Number("result"))
            forget(call.Number("dc"));
        else if (call.function == "SetWindowRgn" && call.Number("result"))
            forget(call.Number("region"));
    }
    std::vector<std::string> calls;
    for (const auto& object : live)
        calls.push_back(object.second);
    return calls;
}

