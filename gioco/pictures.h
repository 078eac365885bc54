// Loading the pictures and pointers that the asset tool drew into the program.
#pragma once

#include <QCursor>
#include <QIcon>

namespace pictures {

// The icon in the resource `path`: every size an .ico holds, or a PNG and its "@2x" twin,
// which QIcon finds beside it by itself, so that it is sharp at any scale.
QIcon icon(const char* path);

// The pointer in the resource `path` (a .cur file) with its hot spot; the
// arrow when it cannot be read.
QCursor cursor(const char* path);

} // namespace pictures
