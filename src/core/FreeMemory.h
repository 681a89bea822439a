#pragma once

/// Hands the memory that lies free in the process's heaps back to the system (where the C library can),
/// after work that let go of much of it on several threads: each thread's heap keeps what it freed, and
/// the next work, on other threads, would stand on top of it. The free end of a worker thread's heap is
/// not reached; HoldLittleFreeMemory keeps it small.
void ReturnFreeMemory();

/// Keeps the free memory a heap holds on to small, once for the process: what lies free at the end of a
/// heap beyond a few megabytes goes back to the system as blocks are freed into it, and blocks of a few
/// megabytes and more are mapped on their own and given back whole. The C library otherwise raises both bounds as
/// its largest blocks come and go, up to 64 MB kept free at the end of each heap; every thread that works
/// on a computation has a heap of its own, so that a process would keep that much for each of its threads.
void HoldLittleFreeMemory();
