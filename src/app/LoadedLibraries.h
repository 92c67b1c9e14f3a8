#pragma once

#include <QStringList>

namespace quorbit {

// How many shared libraries the process has loaded (the dynamic loader's list, the
// program itself and the kernel's vDSO left out); -1 where the system cannot tell.
int LoadedSharedLibraryCount();

// Their file names, in the order they were loaded (empty where the system cannot tell).
QStringList LoadedSharedLibraries();

// Prints the count, then the names one a line, on standard output: what a start
// measured by bench/start reports at its first window.
void PrintLoadedSharedLibraries();

}  // namespace quorbit
