#pragma once
// Counting allocation wrappers: a failure ends the reader ("No memory in dosmalloc").

#include <cstddef>

namespace orv {

void* dosmalloc(size_t n);
void dosfree(void* p);     // a null pointer ends the reader
size_t dosmalloc_total();  // bytes handed out and not yet freed

}  // namespace orv
