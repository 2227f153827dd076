#pragma once
// Resource identifiers of the windows; read by the C++ code and by k38-plov-install.rc.

// The lowest icon identifier is also the program file's icon.
#define K38_IDI_PROGRAM 1
#define K38_IDB_LOGO 2
