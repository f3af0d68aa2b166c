// The Task Scheduler's class and interface IDs, which mingw-w64 keeps in libtaskschd.a.
#include <initguid.h>
#include <taskschd.h>
