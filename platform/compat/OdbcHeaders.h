// The ODBC API headers. Windows' use its types (HWND, DWORD) without
// including them, so windows.h comes first there.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
