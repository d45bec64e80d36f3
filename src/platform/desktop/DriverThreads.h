// src/platform/desktop/DriverThreads.h: gives a software GL driver's drawing threads a core each.
//
// Mesa's software renderer draws a frame with threads of its own ("llvmpipe-0", "llvmpipe-1", ...).
// On a machine with no more cores than it has such threads, the scheduler often wakes them all on one
// core, where they take turns for many frames in a row: each such frame is drawn as slowly as by a
// single thread. With a core each they draw side by side.
#pragma once

// Binds the process's threads named `prefix` followed by a number N to the N-th of the cores the
// calling thread may run on (N modulo their count), when those cores are few (at most four) and no
// more than the threads. Returns the number of threads bound; 0 where there are more cores, no such
// threads, or the system has no per-thread cores.
int spreadDriverThreads(const char* prefix = "llvmpipe-");
