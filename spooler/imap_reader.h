#pragma once
// The one reader of what an IMAP server sends (RFC 3501 section 9, the response side): bytes in,
// whole responses out. Tagged and untagged status responses ("* OK [CODE ...] text"), untagged
// data ("* 4 FETCH (UID 9 BODY[] {312}...)"), and continuation requests ("+ text").
//
// Tokens of a data response and of a response code come as a flat list: atoms (numbers, flags
// and NIL among them), strings (quoted or literal, their bytes undone), and markers for "(" ")"
// "[" "]". The human text of a status response is kept whole and never tokenized.
//
// next() returns 1 with a response, 0 when it needs more bytes, -1 when the bytes are no IMAP
// (or break a limit); after -1 the reader stays failed and says why in error().
//
// Every size is bounded (ImapLimits), so a server cannot make the reader grow without end.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct ImapLimits {
  size_t line_max = 8u << 20;       // the bytes of one response outside its literals
  size_t literal_max = 256u << 20;  // one literal (a message)
  size_t literals_max = 1u << 20;   // all literals of one response together, beyond the largest
  size_t tokens_max = 1u << 20;     // tokens of one response
  size_t depth_max = 32;            // nesting of ( and [
};

struct ImapToken {
  enum class Kind { atom, string, open_list, close_list, open_bracket, close_bracket };
  Kind kind = Kind::atom;
  std::string text;  // the atom, or the bytes of the string
  bool operator==(const ImapToken&) const = default;
};

struct ImapResponse {
  enum class Kind { untagged, tagged, continuation };
  Kind kind = Kind::untagged;
  std::string tag;                // tagged only
  std::string status;             // "OK", "NO", "BAD", "BYE", "PREAUTH"; empty for data
  std::vector<ImapToken> code;    // inside the [ ] of a status response, without the brackets
  std::string text;               // the human text of a status or continuation
  std::vector<ImapToken> tokens;  // an untagged data response, from its first word on
};

class ImapReader {
 public:
  explicit ImapReader(ImapLimits limits = {}) : limits_(limits) {}
  // Hands the reader more of the server's bytes.
  void feed(std::string_view bytes) { pending_.append(bytes); }
  int next(ImapResponse& response_r);
  const std::string& error() const { return error_; }
  bool failed() const { return state_ == State::failed; }
  // Bytes fed and not yet taken into a response.
  size_t pending() const { return pending_.size() - pos_; }

 private:
  enum class State {
    start,          // first byte of a response
    tag,            // the tag, or "*" / "+"
    after_tag,      // the space after it
    first_word,     // status word, or the first token of data
    status_space,   // after a status word: " [code] text" or " text" or the end
    code,           // tokens inside [ ]
    text,           // human text up to CR LF
    tokens,         // between tokens of a data response
    atom,           // inside an atom
    quoted,         // inside "..."
    quoted_escape,  // after a backslash inside "..."
    literal_size,   // the digits of {N}
    literal_plus,   // "{N+" (a non-synchronizing literal, RFC 7888)
    literal_cr,     // the CR after "}"
    literal_lf,     // the LF after it
    literal_data,   // the N bytes
    line_lf,        // the LF that ends the response
    failed
  };

  int fail(const std::string& why);
  bool refuse(const std::string& why);  // fail() for step()
  bool push(ImapToken::Kind kind, std::string text = {});
  bool step(char c, bool& done_r);
  void finish_word();
  void reset_response();

  ImapLimits limits_;
  std::string pending_;
  size_t pos_ = 0;
  State state_ = State::start;
  State after_string_ = State::tokens;  // where a string returns to (tokens or code)
  ImapResponse current_;
  std::string word_;
  size_t line_bytes_ = 0;
  size_t literal_left_ = 0;
  size_t literal_total_ = 0;
  size_t literal_largest_ = 0;
  size_t depth_ = 0;
  bool in_code_ = false;
  bool first_token_ = true;
  std::string error_;
};

}  // namespace orv
