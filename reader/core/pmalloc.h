#pragma once
// Counting allocation wrappers: the reader's allocated_bytes counts what is handed out and not
// yet freed; a failure ends the reader ("No memory in dosmalloc").

#include <cstddef>

namespace orv {

struct Reader;

void* dosmalloc(Reader& reader, size_t n);
void dosfree(Reader& reader, void* p);  // a null pointer ends the reader

}  // namespace orv
