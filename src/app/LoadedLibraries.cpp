/*
 * Walks the dynamic loader's list of objects on Linux to collect file names, from which the count
 * is taken; elsewhere the list stays empty and the count is -1.
 */
#include "app/LoadedLibraries.h"

#if defined(__linux__)
#include <link.h>

#include <cstring>
#endif

#include <cstdio>

namespace quorbit {

QStringList LoadedSharedLibraries()
{
    QStringList names;
#if defined(__linux__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* name = info->dlpi_name;
            // The main program is reported with an empty name, which this test drops together with
            // the vDSO.
            if (name && *name && std::strstr(name, "linux-vdso") == nullptr)
                static_cast<QStringList*>(data)->append(QString::fromLocal8Bit(name));
            // Zero continues the walk; another value would end it here.
            return 0;
        },
        &names);
#endif
    return names;
}

int LoadedSharedLibraryCount()
{
#if defined(__linux__)
    return int(LoadedSharedLibraries().size());
#else
    return -1;
#endif
}

void PrintLoadedSharedLibraries()
{
    const QStringList names = LoadedSharedLibraries();
    std::printf("%d\n", LoadedSharedLibraryCount());
    for (const QString& name : names)
        std::printf("%s\n", qPrintable(name));
}

}  // namespace quorbit
