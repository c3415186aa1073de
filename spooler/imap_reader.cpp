/*
 * Parses an IMAP server's byte stream into responses, one per call of next(). A state machine
 * takes the bytes waiting in pending_ one at a time through step(), except literal data, which
 * next() copies in blocks. The unfinished response and the state live in members, so a response
 * may arrive cut at any byte and parsing resumes on the next call. Limits on line bytes, tokens,
 * nesting and literals bound what one response can hold. The first malformed byte or exceeded
 * limit puts the reader in the failed state, and next() then keeps returning -1.
 */
#include "spooler/imap_reader.h"

#include <algorithm>
#include <cassert>

namespace orv {

namespace {

// ATOM-CHAR of RFC 3501 with "\", "%" and "*" let in (flags, list wildcards), and 8-bit bytes
// that some servers put in mailbox names; "[" and "]" are taken apart as markers instead.
bool is_atom_char(char c) {
  // Where char is signed, a byte from 0x80 up is negative and would be taken for a control
  // character below.
  auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if (u <= 0x20 || u == 0x7f) return false;
  return c != '(' && c != ')' && c != '{' && c != '"' && c != '[' && c != ']';
}

// Matches in any letter case. `word` is changed to upper case on a match; otherwise it keeps the
// server's spelling, since it becomes an ordinary atom.
bool is_status_word(std::string& word) {
  std::string upper = word;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const char* status : {"OK", "NO", "BAD", "BYE", "PREAUTH"}) {
    if (upper == status) {
      word = upper;
      return true;
    }
  }
  return false;
}

}  // namespace

// Keeps the first reason: a later call leaves error_ alone. The -1 lets next() return the call
// directly, as refuse() does with false for step().
int ImapReader::fail(const std::string& why) {
  if (state_ != State::failed) error_ = "IMAP: the server's answer is not understood: " + why;
  state_ = State::failed;
  return -1;
}

bool ImapReader::refuse(const std::string& why) {
  fail(why);
  return false;
}

// Clears what belongs to one response. pending_ and pos_ stay, because the bytes after a finished
// response already belong to the next one.
void ImapReader::reset_response() {
  current_ = ImapResponse{};
  word_.clear();
  line_bytes_ = 0;
  literal_left_ = 0;
  literal_total_ = 0;
  literal_largest_ = 0;
  depth_ = 0;
  in_code_ = false;
  first_token_ = true;
  state_ = State::start;
}

// The limit counts the code's tokens and the others together. Strings are pushed empty and filled
// later through list.back(), so nothing may be pushed until the string has ended.
bool ImapReader::push(ImapToken::Kind kind, std::string text) {
  std::vector<ImapToken>& list = in_code_ ? current_.code : current_.tokens;
  if (current_.code.size() + current_.tokens.size() >= limits_.tokens_max) {
    fail("too many tokens in one response");
    return false;
  }
  list.push_back(ImapToken{kind, std::move(text)});
  return true;
}

// Returns 1 with a complete response, 0 when the waiting bytes run out first, and -1 on failure.
// After 0 the partial response stays in current_.
int ImapReader::next(ImapResponse& response_r) {
  if (state_ == State::failed) return -1;
  int result = 0;
  while (pos_ < pending_.size()) {
    if (state_ == State::literal_data) {
      // With 10 bytes still due and 4 waiting, 4 are taken, 6 remain due and the state stays, so
      // the next call goes on from there.
      size_t n = std::min(literal_left_, pending_.size() - pos_);
      std::vector<ImapToken>& list = in_code_ ? current_.code : current_.tokens;
      list.back().text.append(pending_, pos_, n);
      pos_ += n;
      literal_left_ -= n;
      if (literal_left_ == 0) state_ = after_string_;
      continue;
    }
    char c = pending_[pos_++];
    // Adds up over the whole response, including the lines that go on after a literal; literal
    // data is not counted.
    if (++line_bytes_ > limits_.line_max) return fail("a response is too long");
    bool done = false;
    if (!step(c, done)) return -1;
    if (done) {
      response_r = std::move(current_);
      reset_response();
      result = 1;
      // Leaves the loop instead of returning, so that the clean-up below runs for a finished
      // response too.
      break;
    }
  }
  // What was taken goes, so a long session does not keep every byte it read.
  if (pos_ == pending_.size()) {
    pending_.clear();
    pos_ = 0;
  } else if (pos_ > (64u << 10)) {
    // Erasing shifts the unread rest to the front, so it waits until over 64 KiB has been taken;
    // until then pos_ just moves on.
    pending_.erase(0, pos_);
    pos_ = 0;
  }
  return result;
}

// One byte outside a literal's data. False when the bytes are no IMAP.
bool ImapReader::step(char c, bool& done_r) {
  // A byte that ends one element often belongs to the next, so some states switch and call step()
  // again with the same byte. It is counted once, in next().
  switch (state_) {
    case State::start:
      if (c == '*') {
        current_.kind = ImapResponse::Kind::untagged;
        state_ = State::after_tag;
        return true;
      }
      if (c == '+') {
        current_.kind = ImapResponse::Kind::continuation;
        state_ = State::after_tag;
        return true;
      }
      if (!is_atom_char(c)) return refuse("a response begins with no tag");
      current_.kind = ImapResponse::Kind::tagged;
      word_ = c;
      state_ = State::tag;
      return true;

    case State::tag:
      // is_atom_char lets "+" through, but a tag may not contain it.
      if (is_atom_char(c) && c != '+') {
        word_ += c;
        return true;
      }
      if (c != ' ') return refuse("a tag is not followed by a space");
      current_.tag = std::move(word_);
      word_.clear();
      state_ = State::first_word;
      return true;

    case State::after_tag:
      if (current_.kind == ImapResponse::Kind::continuation) {
        // "+ text", and some servers send a bare "+".
        if (c == ' ') {
          state_ = State::text;
          return true;
        }
        if (c == '\r' || c == '\n') {
          // The line end goes to the text state, which finishes the response with empty text.
          state_ = State::text;
          return step(c, done_r);
        }
        return refuse("a continuation without a space");
      }
      if (c != ' ') return refuse("\"*\" is not followed by a space");
      state_ = State::first_word;
      return true;

    case State::first_word:
      if (is_atom_char(c)) {
        word_ += c;
        return true;
      }
      if (word_.empty()) return refuse("a response without its first word");
      if (c != ' ' && c != '\r' && c != '\n') return refuse("a bad first word");
      // "* OK done" becomes a status with text, whereas in "* 12 EXISTS" the word "12" is no
      // status and becomes the first of two atoms.
      if (is_status_word(word_)) {
        current_.status = std::move(word_);
        word_.clear();
        state_ = c == ' ' ? State::status_space : State::text;
        return c == ' ' || step(c, done_r);
      }
      if (current_.kind == ImapResponse::Kind::tagged)
        return refuse("a tagged response that is not OK, NO or BAD");
      if (!push(ImapToken::Kind::atom, std::move(word_))) return false;
      word_.clear();
      state_ = State::tokens;
      return step(c, done_r);

    case State::status_space:
      // A bracket opens a response code just here, right after the status and its space; later in
      // the text it is an ordinary character.
      if (c == '[') {
        in_code_ = true;
        state_ = State::code;
        return true;
      }
      state_ = State::text;
      return step(c, done_r);

    case State::text:
      if (c == '\n') {
        if (!current_.text.empty() && current_.text.back() == '\r') current_.text.pop_back();
        // The space between a response code and its text is no part of the text.
        if (current_.text.starts_with(' ')) current_.text.erase(0, 1);
        done_r = true;
        return true;
      }
      current_.text += c;
      return true;

    case State::code:
    case State::tokens: {
      // A code and a plain token list share this grammar and depth_. They differ in where push()
      // stores tokens and in how they end.
      const bool code = state_ == State::code;
      switch (c) {
        case ' ':
          return true;
        case '(':
        case '[':
          if (++depth_ > limits_.depth_max) return refuse("lists nested too deep");
          return push(c == '(' ? ImapToken::Kind::open_list : ImapToken::Kind::open_bracket);
        case ')':
        case ']': {
          // At depth 0 the bracket ends the code itself. In "[PERMANENTFLAGS (\Seen)]" the ")" has
          // brought the depth back to 0, so the last "]" produces no token.
          if (code && c == ']' && depth_ == 0) {
            in_code_ = false;
            state_ = State::text;
            return true;
          }
          if (depth_ == 0) return refuse("a list closed that was never opened");
          --depth_;
          return push(c == ')' ? ImapToken::Kind::close_list : ImapToken::Kind::close_bracket);
        }
        case '"':
          // Remembers whether to return to the code or the token list. The token is pushed at
          // once, so "" still yields an empty string.
          after_string_ = state_;
          state_ = State::quoted;
          return push(ImapToken::Kind::string);
        case '{':
          after_string_ = state_;
          state_ = State::literal_size;
          literal_left_ = 0;
          word_.clear();
          return push(ImapToken::Kind::string);
        case '\r':
        case '\n':
          if (code) return refuse("a response code without its \"]\"");
          if (depth_ != 0) return refuse("a list without its end");
          if (c == '\n') {
            done_r = true;
            return true;
          }
          state_ = State::line_lf;
          return true;
        default:
          if (!is_atom_char(c)) return refuse("a byte that begins no token");
          after_string_ = state_;
          word_ = c;
          state_ = State::atom;
          return true;
      }
    }

    case State::atom:
      if (is_atom_char(c)) {
        word_ += c;
        return true;
      }
      // The list state must be back before the ending byte is handled: in "BODY[" the bracket ends
      // the atom and then opens a list.
      state_ = after_string_;
      if (!push(ImapToken::Kind::atom, std::move(word_))) return false;
      word_.clear();
      return step(c, done_r);

    case State::quoted: {
      std::vector<ImapToken>& list = in_code_ ? current_.code : current_.tokens;
      if (c == '"') {
        state_ = after_string_;
      } else if (c == '\\') {
        state_ = State::quoted_escape;
      } else if (c == '\r' || c == '\n') {
        return refuse("a quoted string runs past its line");
      } else {
        list.back().text += c;
      }
      return true;
    }

    case State::quoted_escape:
      if (c != '"' && c != '\\') return refuse("a bad escape in a quoted string");
      (in_code_ ? current_.code : current_.tokens).back().text += c;
      state_ = State::quoted;
      return true;

    case State::literal_size:
      if (c >= '0' && c <= '9') {
        size_t digit = static_cast<size_t>(c - '0');
        // Tests before multiplying, so the size cannot overflow. With a maximum of 100 and 10 read
        // so far, a 0 passes (10 > 10 is false) and a 1 is refused (10 > 99 / 10 = 9).
        if (literal_left_ > (limits_.literal_max - digit) / 10)
          return refuse("a literal is too large");
        literal_left_ = literal_left_ * 10 + digit;
        // Kept to tell "{}" from "{0}", as literal_left_ is 0 in both.
        word_ += c;
        return true;
      }
      if (word_.empty()) return refuse("a literal without its size");
      if (c == '+') {
        state_ = State::literal_plus;
        return true;
      }
      if (c != '}') return refuse("a bad literal size");
      state_ = State::literal_cr;
      return true;

    case State::literal_plus:
      if (c != '}') return refuse("a bad literal size");
      state_ = State::literal_cr;
      return true;

    case State::literal_cr:
      if (c != '\r') return refuse("a literal's size is not followed by CR LF");
      state_ = State::literal_lf;
      return true;

    case State::literal_lf: {
      if (c != '\n') return refuse("a literal's size is not followed by CR LF");
      word_.clear();
      // One message and the small strings around it; not a second message's worth.
      literal_total_ += literal_left_;
      // Literals of 5000, 20 and 30 bytes total 5050 with 5000 the largest, so 50 count against
      // literals_max.
      literal_largest_ = std::max(literal_largest_, literal_left_);
      if (literal_total_ - literal_largest_ > limits_.literals_max)
        return refuse("the literals of one response are too large");
      // The response does not end with the literal: its line continues in the list that held it,
      // up to a line end outside any literal.
      state_ = literal_left_ == 0 ? after_string_ : State::literal_data;
      return true;
    }

    case State::line_lf:
      if (c != '\n') return refuse("a CR without its LF");
      done_r = true;
      return true;

    case State::literal_data:
    case State::failed:
      break;
  }
  // next() copies literal data itself and returns early once failed, so neither state reaches
  // step().
  assert(!"no byte is read in this state");
  return false;
}

}  // namespace orv
