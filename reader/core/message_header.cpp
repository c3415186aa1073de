/*
 * Keeps the text fields of a message record in one heap block, each text followed by a NUL whose
 * offset is in end_. If the first three fields are "ab", "" and "c", their ends are 2, 3 and 5.
 * Changing one field builds a new block, so views and pointers from get and c_str are invalid
 * after assign, set, clear or an assignment to the object.
 */
#include "reader/core/message_header.h"

#include <cstring>

#include "platform/text/utf8.h"

namespace orv {

namespace {

// Limits count characters: a UTF-8 sequence is one and is never cut.
std::string_view cut_to_limit(std::string_view value, size_t limit) {
  // A string has no more characters than bytes, so a short one needs no counting.
  if (value.size() <= limit) return value;
  return value.substr(0, platform::text::prefix_characters(value, limit));
}

}  // namespace

HeaderTexts::HeaderTexts(const HeaderTexts& other) { *this = other; }

HeaderTexts& HeaderTexts::operator=(const HeaderTexts& other) {
  // Without this test a self-assignment would replace the block before copying from it.
  if (this == &other) return *this;
  end_ = other.end_;
  block_size_ = other.block_size_;
  if (other.block_) {
    block_.reset(new char[block_size_]);
    std::memcpy(block_.get(), other.block_.get(), block_size_);
  } else {
    block_.reset();
  }
  return *this;
}

std::string_view HeaderTexts::get(HeaderField f) const {
  if (!block_) return {};
  size_t i = static_cast<size_t>(f);
  size_t begin = i == 0 ? 0 : end_[i - 1] + 1;
  return std::string_view(block_.get() + begin, end_[i] - begin);
}

const char* HeaderTexts::c_str(HeaderField f) const {
  if (!block_) return "";
  size_t i = static_cast<size_t>(f);
  return block_.get() + (i == 0 ? 0 : end_[i - 1] + 1);
}

void HeaderTexts::assign(const std::array<std::string_view, header_field_count>& values) {
  size_t total = 0;
  std::array<std::string_view, header_field_count> cut;
  for (size_t i = 0; i < header_field_count; ++i) {
    cut[i] = cut_to_limit(values[i], header_field_limit[i]);
    // A NUL inside a value would end it early for c_str() users; cut there too.
    size_t nul = cut[i].find('\0');
    if (nul != std::string_view::npos) cut[i] = cut[i].substr(0, nul);
    total += cut[i].size() + 1;
  }
  std::unique_ptr<char[]> block(new char[total]);  // every byte is written below
  size_t pos = 0;
  for (size_t i = 0; i < header_field_count; ++i) {
    std::memcpy(block.get() + pos, cut[i].data(), cut[i].size());
    pos += cut[i].size();
    block[pos] = '\0';
    // Offsets are 16 bits wide, so the texts with their NULs must stay within 65535 bytes.
    end_[i] = static_cast<uint16_t>(pos);
    ++pos;
  }
  // The old block is released only after the copying, so values may be views into it.
  block_ = std::move(block);
  block_size_ = static_cast<uint16_t>(total);
}

void HeaderTexts::set(HeaderField f, std::string_view value) {
  std::array<std::string, header_field_count> keep;
  std::array<std::string_view, header_field_count> values;
  for (size_t i = 0; i < header_field_count; ++i) {
    if (i == static_cast<size_t>(f)) {
      keep[i] = std::string(cut_to_limit(value, header_field_limit[i]));
    } else {
      keep[i] = std::string(get(static_cast<HeaderField>(i)));
    }
    values[i] = keep[i];
  }
  assign(values);
}

void HeaderTexts::clear() {
  block_.reset();
  end_ = {};
  block_size_ = 0;
}

}  // namespace orv
