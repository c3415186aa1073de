/*
 * Maps a sort code to its padded, short and long names through one constant table searched by
 * code.
 */
#include "reader/config/sort_names.h"

#include <array>

namespace orv {

namespace {

// The codes are the SortCode values and their negatives, so a new order needs two rows here and a
// larger array size. Padded names are filled with blanks to the length of the longest ones, such
// as "Reverse Date Mail Rec'vd".
constexpr std::array<SortNames, 16> sort_names = {{
    {1, "Date Mail Sent          ", "Sent", "Date Mail Sent"},
    {2, "Date Mail Rec'vd        ", "Received", "Date Mail Rec'vd"},
    {3, "Message Sender          ", "From", "Message Sender"},
    {4, "Lines in Message        ", "Lines", "Lines in Message"},
    {5, "Message Subject         ", "Subject", "Message Subject"},
    {6, "Message Status          ", "Status", "Message Status"},
    {7, "Mailbox Order           ", "Mailbox", "Mailbox Order"},
    {8, "Message Threads         ", "Threads", "Message Threads"},
    {-1, "Reverse Date Mail Sent  ", "Reverse-Sent", "Reverse Date Mail Sent"},
    {-2, "Reverse Date Mail Rec'vd", "Reverse-Received", "Reverse Date Mail Rec'vd"},
    {-3, "Reverse Message Sender  ", "Reverse-From", "Reverse Message Sender"},
    {-4, "Reverse Lines in Message", "Reverse-Lines", "Reverse Lines in Message"},
    {-5, "Reverse Message Subject ", "Reverse-Subject", "Reverse Message Subject"},
    {-6, "Reverse Message Status  ", "Reverse-Status", "Reverse Message Status"},
    {-7, "Reverse Mailbox Order   ", "Reverse-Mailbox", "Reverse Mailbox Order"},
    {-8, "Reverse Message Threads ", "Reverse-Threads", "Reverse Message Threads"},
}};

}  // namespace

// Code -1 gives "Reverse-Sent"; 0 or 9 gives null, so the result needs a test before use.
const SortNames* find_sort_names(int code) {
  for (const SortNames& n : sort_names) {
    if (n.code == code) return &n;
  }
  return nullptr;
}

}  // namespace orv
