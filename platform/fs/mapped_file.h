#pragma once
// A read-only view of part of an open file, mapped into memory, so that a long sequential
// read needs no copy into a buffer of ours.
//
// The file must not shrink while it is mapped: touching a page past its new end faults. Map
// only files that no one truncates meanwhile (held under a lock, or written by no one else).
//
// Contract: map() returns null and sets errno when the range cannot be mapped (a pipe, a
// device, no memory); callers then read the file the ordinary way. An empty range maps to an
// empty view.

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class DosFile;

class MappedFile {
 public:
  // `length` bytes of `file` from `offset`, both within the file's current size.
  static std::unique_ptr<MappedFile> map(const DosFile& file, int64_t offset, int64_t length);

  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view bytes() const { return {data_, length_}; }

 private:
  MappedFile(void* base, size_t mapped, const char* data, size_t length)
      : base_(base), mapped_(mapped), data_(data), length_(length) {}

  void* base_;      // start of the mapping, on a page boundary
  size_t mapped_;   // length of the mapping
  const char* data_;
  size_t length_;
};

}  // namespace platform
