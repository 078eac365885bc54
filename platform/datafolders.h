// Where the program finds the files it brings along: the sounds and numeri.ani.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The program's own folder, then ../share/quorvani beside it (an installed program).
QStringList dataFolders();

// The file `name` from the first of the data folders that holds it; the first folder's path
// when none does.
QString dataFile(const QString& name);

} // namespace platform
