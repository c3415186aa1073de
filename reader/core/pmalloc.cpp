/*
 * Each block begins with a hidden header recording its requested size, so dosfree, given just the
 * pointer, takes off reader.allocated_bytes exactly what dosmalloc added.
 */
#include "reader/core/pmalloc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reader/core/exitprog.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_print.h"

namespace orv {

namespace {
// Using the maximum alignment as the header size keeps the address handed out as well aligned as
// malloc's own.
constexpr size_t header = alignof(std::max_align_t);  // holds the block's length
}  // namespace

void* dosmalloc(Reader& reader, size_t n) {
  auto* block = static_cast<char*>(std::malloc(n + header));
  if (block == nullptr) {
    terminal_fprintf(stderr, "No memory in dosmalloc\nWanted %zu\n", n);
    end_program(reader, 1);
  }
  std::memcpy(block, &n, sizeof n);
  reader.allocated_bytes += n;
  return block + header;
}

void dosfree(Reader& reader, void* p) {
  if (p == nullptr) {
    terminal_fprintf(stderr, "dosfree given a NULL pointer!\n");
    end_program(reader, 1);
  }
  char* block = static_cast<char*>(p) - header;
  size_t n;
  std::memcpy(&n, block, sizeof n);
  reader.allocated_bytes -= n;
  std::free(block);
}

}  // namespace orv
