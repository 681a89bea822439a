#pragma once

/// Hands the memory that lies free in the process's heaps back to the system (where the C library can),
/// after work that let go of much of it on several threads: each thread's heap keeps what it freed, and
/// the next work, on other threads, would stand on top of it.
void ReturnFreeMemory();
