#pragma once
// Writer threads (log files, captures) take their share of the processor without cutting into the
// thread that reads the sockets and answers the user: each wakes up every few thousand frames, and
// a thread woken from sleep would otherwise preempt the busy UI thread at once, dozens of times a
// second with many windows open.

// Asks the scheduler to treat the calling thread as a batch thread: same share of the processor,
// no preemption of running threads when it wakes. False where the system refuses; the thread then
// runs as before.
bool MarkCallingThreadAsBackground();
