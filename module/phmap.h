/* phmap.h - the C interface of the pH registration map plug-in, for host
 * programs. Call order: load the library; DBSyncXE once; SetEmpresa as
 * needed; Ex_F_RMapaRegistroPHV10 for each window; LibExit once; unload.
 *
 * No export returns a value. After every call, PhmapLastError() returns ""
 * when the call succeeded, or the message of the failure (UTF-8). The text is
 * owned by the module and valid until the next call of any export. No
 * exception ever crosses this boundary. Passwords never appear in it.
 *
 * Every export belongs to the thread that started the module's Qt (the
 * host's interface thread); a call from another thread does nothing and
 * PhmapLastError() on that thread says so. */
#ifndef PHMAP_H
#define PHMAP_H

#include <stdint.h>

#if defined(_WIN32)
#  define PHMAP_CALL __stdcall
#  if defined(PHMAP_BUILDING)
     /* phmap.def exports the plain names; dllexport would add the names
        __stdcall decorates (DBSyncXE@12) beside them. */
#    define PHMAP_API
#  else
#    define PHMAP_API __declspec(dllimport)
#  endif
#else
#  define PHMAP_CALL
#  define PHMAP_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The first two arguments are ignored; settings is a NUL-terminated text of
 * NAME=VALUE lines in the system's 8-bit code page ("SERVER NAME",
 * "USER NAME", "PASSWORD", "DEFAULT COMPANY"); null reads as empty. */
PHMAP_API void PHMAP_CALL DBSyncXE(int32_t unused1, int32_t unused2, const char *settings);
PHMAP_API void PHMAP_CALL SetEmpresa(double codigo_empresa);
/* The low byte of modal: 0 opens the window modelessly, anything else modally. */
PHMAP_API void PHMAP_CALL Ex_F_RMapaRegistroPHV10(int32_t unused, int32_t modal);
PHMAP_API void PHMAP_CALL LibExit(void);

/* Error channel: "" after a successful call. */
PHMAP_API const char *PHMAP_CALL PhmapLastError(void);
/* For hosts without an event loop of their own: runs the module's event loop
 * until every window of the module is closed (modeless use). */
PHMAP_API void PHMAP_CALL PhmapRunEventLoop(void);

#ifdef __cplusplus
}
#endif

#endif
