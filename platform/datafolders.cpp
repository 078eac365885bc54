/*
 * Lists the folders where the program's own files are looked for, the executable's folder first,
 * and resolves a file name against them in that order.
 */
#include "platform/datafolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

QStringList dataFolders() {
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.absolutePath(),
            QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/quorvani")))};
}

QString dataFile(const QString& name) {
    const QStringList folders = dataFolders();
    for (const QString& folder : folders) {
        const QFileInfo file(QDir(folder), name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    // When no folder holds it, the path in the program's folder is returned, which need not exist.
    return QDir(folders.value(0)).absoluteFilePath(name);
}

} // namespace platform
