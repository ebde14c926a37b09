// What Wine traced of the program, when the driver runs with a WINEDEBUG channel on and its
// standard error in the file that TAPWELL_TRACE names (the program inherits both): the GDI objects
// of its GUI thread, which no call of its own shows. The calls it makes, the recorder logs.
#pragma once

#include <string>
#include <vector>

#include "programs.h"

// The channel the session traces ("gdi"), or "none": a check that reads the trace asks for it.
std::string TraceChannel();

int LiveGdiObjects(const ProgramRun& run);  // the program's GDI objects now, or -1
// The count once it has held still for half a second: a paint, or a popup that has just closed,
// may still be making or freeing objects.
int SettledGdiObjects(const ProgramRun& run);
// What showing and destroying one popup like the exit popup leaves alive in this Wine itself,
// measured on bare-popup, a bare program making the same calls: 0 under Wine 8, 1 under Wine 10,
// which keeps a region of its own for every top-level window destroyed. -1 if it cannot tell.
int WineObjectsPerPopup();
// Holds the program's GDI objects, `live`, after `popups` more popups since `level`: as many
// as at the level, but for what those popups cost Wine itself. Wine 10 keeps a region of its own
// for a popup that the next one does not come quickly after (settled between popups, 40 of 40
// kept one; popups back to back, 3 of 20 did not), so there the count may fall short of one a
// popup, never above it. Gives "" if the count holds, else what was wrong.
std::string GdiDeparture(int live, int level, int popups, int perPopup);
