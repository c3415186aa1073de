/*
 * Each glyph's text is followed by its width in one string, so a single comparison checks both how
 * a text is split and how many cells it takes.
 */
#include "platform/win/detail/cell_text.h"

#include <gtest/gtest.h>

namespace platform::win::detail {
namespace {

std::string shown(std::string_view text) {
  std::string out;
  for (const Glyph& g : glyphs_of(text)) out += g.text + std::to_string(g.width);
  return out;
}

// A combining mark adds no glyph: e with U+0301 yields one glyph and a single 1.
TEST(CellText, WhatACellHolds) {
  struct Row {
    const char* name;
    std::string text;
    std::string glyphs;  // each glyph's text and width
  } rows[] = {
      {"plain and wide", "a日", "a1日2"},
      {"a combining mark joins its character", "e\xCC\x81",
       "e\xCC\x81"
       "1"},
      {"C0 controls are blanks", "\x1b[", " 1[1"},
      {"bytes that are no UTF-8", "\xE9", "?1"},
      {"a C1 control", "\xC2\x9B", "?1"},
      {"bidi controls never join the character before", "a\u202Eb\u2066\u200F\u061C",
       "a1?1b1?1?1?1"},
  };
  for (const Row& r : rows) EXPECT_EQ(shown(r.text), r.glyphs) << r.name;
}

}  // namespace
}  // namespace platform::win::detail
