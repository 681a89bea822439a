#pragma once
#include <QString>
#include <QStringList>

/// The files this process holds open in `folder`, those without a name there included (made unnamed, or
/// removed since they were opened), each as a path that opens the same file ("/proc/self/fd/N"), so that
/// a test can read or change what a temporary file holds while the program has it open. Linux only.
QStringList OpenFilesIn(const QString& folder);
