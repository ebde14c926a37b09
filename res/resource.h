// Resource ids shared by the resource script and the code.
#pragma once

#define IDI_APP 101
#define IDB_PORTRAIT 102
#define IDB_TIPS 103
#define IDR_CLIP 104
