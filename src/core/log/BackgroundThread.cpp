#include "log/BackgroundThread.h"

#include <sched.h>

bool MarkCallingThreadAsBackground()
{
#ifdef SCHED_BATCH
    // On Linux, 0 is the calling thread, not the whole process.
    const sched_param param {};
    return sched_setscheduler(0, SCHED_BATCH, &param) == 0;
#else
    return false;
#endif
}
