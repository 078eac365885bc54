// Loading the pictures and pointers that the asset tool drew into the program.
#pragma once

#include <QCursor>
#include <QIcon>

namespace pictures {

// The icon in the resource `path`, with every size the file holds.
QIcon icon(const char* path);

// The icon of a full-colour picture and its "@2x" twin, sharp at any scale.
QIcon sharpIcon(const char* pngPath);

// The pointer in the resource `path` (a .cur file) with its hot spot; the
// arrow when it cannot be read.
QCursor cursor(const char* path);

} // namespace pictures
