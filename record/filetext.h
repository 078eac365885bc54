// The bytes of the record files and the UTF-8 texts the game holds in memory.
//
// The files were born on Windows in its single-byte code page, Windows-1252, and
// the game keeps writing that where it can, so that old and new files look alike.
// A name that Windows-1252 cannot hold is written as UTF-8 instead, so that no
// name is ever lost; the reader tells the two apart by UTF-8 validity.
#pragma once

#include <string>
#include <string_view>

namespace record {

// The UTF-8 text of file bytes: valid UTF-8 is taken as it is, anything else is
// read as Windows-1252. The five bytes that Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become U+0081, U+008D, U+008F, U+0090 and U+009D, as
// Windows itself converts them. When `truncated` is true the bytes are the first
// part of a longer file, and a UTF-8 sequence cut off at their end is dropped.
std::string fromFileBytes(std::string_view bytes, bool truncated = false);

// The bytes that store a UTF-8 text so that fromFileBytes gives it back unchanged:
// one Windows-1252 byte per character when every character has one and the bytes
// cannot be mistaken for UTF-8; otherwise the UTF-8 text itself. Text that is not
// valid UTF-8 is returned unchanged.
std::string toFileBytes(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

} // namespace record
