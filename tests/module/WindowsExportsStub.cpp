// The C boundary alone, for the cross-compiled export check: phmap.h with the
// module's own build switch and empty bodies, linked into a 32-bit DLL with
// module/phmap.def exactly as the Windows build links the real module.
#define PHMAP_BUILDING
#include "module/phmap.h"

extern "C" {
PHMAP_API void PHMAP_CALL DBSyncXE(int32_t, int32_t, const char *) { }
PHMAP_API void PHMAP_CALL SetEmpresa(double) { }
PHMAP_API void PHMAP_CALL Ex_F_RMapaRegistroPHV10(int32_t, int32_t) { }
PHMAP_API void PHMAP_CALL LibExit(void) { }
PHMAP_API const char *PHMAP_CALL PhmapLastError(void) { return ""; }
PHMAP_API void PHMAP_CALL PhmapRunEventLoop(void) { }
}
