// Speed and peak memory of the MIME engine on large inputs, each measured in a child process of
// its own so that its peak resident size is its own:
//   - decode_body of a 200 MB base64 body, file to file, beside coreutils "base64 -d" on the
//     same file in the same run;
//   - decode_body of a 50 MB quoted-printable body;
//   - walk_message over a message of 10,000 parts;
//   - a 200 MB base64 part after a first text part of a multipart: the walk that finds it, the
//     decode of it as a play does it, and both together as a user opening the message and
//     playing that part waits for them, beside "base64 -d" on the same base64 bytes;
//   - the composer's Ok on one 200 MB binary file: write_mime_body alone, and a whole tarvrec
//     run (headless: Open the file, Ok), beside coreutils "base64 -w 72" of the same file.
// Figures are printed; nothing is asserted.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mime/composer/body_writer.h"
#include "mime/mailcap_database.h"
#include "mime/message_walk.h"
#include "mime/part_file.h"
#include "mime/tarvo.h"
#include "mime/temp_files.h"
#include "mime/transfer_decode.h"
#include "platform/fs/dos_file.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Result {
  double seconds = 0;
  long peak_kb = 0;
  int status = 0;
};

// Runs `work` in a child process; its time and peak resident size.
Result measure(const std::function<int()>& work) {
  std::fflush(nullptr);  // or the child would print what is buffered again
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(work());
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Result r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peak_kb = usage.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

Result measure_command(const char* file, char* const argv[], const std::string& out) {
  return measure([&] {
    FILE* o = std::freopen(out.c_str(), "w", stdout);
    if (!o) return 127;
    execvp(file, argv);
    return 127;
  });
}

void report(const char* what, double megabytes, const Result& r) {
  std::printf("%-38s %8.1f MB %7.3f s %9.1f MB/s %9.1f MB peak%s\n", what, megabytes, r.seconds,
              megabytes / r.seconds, static_cast<double>(r.peak_kb) / 1024.0,
              r.status ? "  (failed)" : "");
}

double file_mb(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  double mb = static_cast<double>(std::ftell(f)) / 1e6;
  std::fclose(f);
  return mb;
}

// 200 MB of base64 text in 76-character lines, from random bytes.
void make_base64(const std::string& path, size_t text_bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::mt19937_64 rng(1);
  std::string line;
  size_t written = 0;
  while (written < text_bytes) {
    line.clear();
    for (int g = 0; g < 19; ++g) {
      uint64_t v = rng();
      for (int i = 0; i < 4; ++i) line += kAlphabet[(v >> (6 * i)) & 63];
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
    written += line.size();
  }
  std::fclose(f);
}

// 50 MB of quoted-printable text: mostly plain, some "=XX" and soft line breaks.
void make_quoted_printable(const std::string& path, size_t text_bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::mt19937 rng(2);
  std::string line;
  size_t written = 0;
  while (written < text_bytes) {
    line.clear();
    while (line.size() < 72) {
      unsigned r = static_cast<unsigned>(rng() % 100);
      if (r < 8) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "=%02X", static_cast<unsigned>(128 + rng() % 128));
        line += hex;
      } else {
        line += static_cast<char>('a' + r % 26);
        if (r % 7 == 0) line += ' ';
      }
    }
    line += (rng() % 3) ? "=\r\n" : "\r\n";
    std::fwrite(line.data(), 1, line.size(), f);
    written += line.size();
  }
  std::fclose(f);
}

void make_many_parts(const std::string& path, int parts) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("Subject: many parts\nContent-Type: multipart/mixed; boundary=\"=_bench\"\n\n", f);
  for (int i = 0; i < parts; ++i) {
    std::fprintf(f, "--=_bench\nContent-Type: %s; name=\"part%d\"\n",
                 i % 3 ? "text/plain" : "image/gif", i);
    std::fputs(
        "Content-Transfer-Encoding: base64\n\nR0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=\n",
        f);
  }
  std::fputs("--=_bench--\n", f);
  std::fclose(f);
}

// The base64 file as the second part of a multipart message, after a short text part.
void make_two_parts(const std::string& path, const std::string& b64_path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs(
      "Subject: a large attachment\nMIME-Version: 1.0\n"
      "Content-Type: multipart/mixed; boundary=\"=_bench_two\"\n\n"
      "--=_bench_two\nContent-Type: text/plain\n\nsee the attachment\n"
      "--=_bench_two\nContent-Type: application/octet-stream\n"
      "Content-Transfer-Encoding: base64\n\n",
      f);
  std::FILE* in = std::fopen(b64_path.c_str(), "rb");
  std::vector<char> buf(1 << 20);
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, f);
  std::fclose(in);
  std::fputs("--=_bench_two--\n", f);
  std::fclose(f);
}

// Walks the message; with `play`, also decodes its second part into `out` as a play does.
int walk_and_play(const std::string& dir, const std::string& msg, const std::string& out,
                  bool play) {
  mime::temp_names().init(dir);
  mime::MailcapDatabase db;
  db.entries.push_back({"text/plain", " cat %s", {}, false, false, {}});
  db.entries.push_back({"application/*", " od %s", {}, false, false, {}});
  mime::Tarvo walker(&db);
  if (!walker.open_input(msg)) return 1;
  std::vector<mime::BodyPart>& parts = mime::walk_message(walker);
  if (parts.size() != 2) return 2;
  if (!play) return 0;
  mime::Tarvo player(&db);
  if (!mime::open_part_input(player, parts[1])) return 3;
  mime::write_part_file(player, parts[1], out);
  return 0;
}

int decode_file(const std::string& in_path, const std::string& out_path,
                platform::text::TransferEncoding code) {
  auto in = platform::DosFile::open(in_path, "rb");
  auto out = platform::DosFile::open(out_path, "wb");
  if (!in || !out) return 1;
  mime::decode_body(*in, *out, code, -1);
  return out->close() ? 0 : 1;
}

// 200 MB of random bytes.
void make_binary(const std::string& path, size_t bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::mt19937_64 rng(3);
  std::vector<uint64_t> block(1 << 17);
  for (size_t written = 0; written < bytes; written += block.size() * 8) {
    for (uint64_t& v : block) v = rng();
    std::fwrite(block.data(), 8, std::min(block.size(), (bytes - written + 7) / 8), f);
  }
  std::fclose(f);
}

int compose_body(const std::string& bin, const std::string& out) {
  mime::MailcapDatabase db;
  db.entries.push_back({"application/octet-stream", " od %s", {}, false, false, {}});
  std::vector<mime::composer::ComposeItem> items = {{bin, "application/octet-stream", {}}};
  return write_mime_body(items, mime::composer::Subtype::mixed, db, out, 0).status ==
                 mime::composer::BodyResult::written
             ? 0
             : 1;
}

// tarvrec as a user runs it: the file opened through the file dialog, then Ok.
int run_tarvrec(const std::string& dir, const std::string& bin, const std::string& out) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 127;
  std::string program(self, static_cast<size_t>(n));
  program = program.substr(0, program.rfind('/') + 1) + "tarvrec";
  std::string mailcap = dir + "/orv-bench.mailcap", script = dir + "/orv-bench.orvscript";
  std::FILE* f = std::fopen(mailcap.c_str(), "w");
  std::fputs("application/octet-stream; od %s\n", f);
  std::fclose(f);
  f = std::fopen(script.c_str(), "w");
  std::fprintf(f,
               "wait dialog ENCODEBOX 10\nselect 153 0\nclick 309\nwait dialog FILEOPEN 10\n"
               "set 100 \"%s\"\nclick 1\nwait dialog ENCODEBOX 10\nclick 100\n",
               bin.c_str());
  std::fclose(f);
  setenv("MAILCAPS", mailcap.c_str(), 1);
  setenv("TEMP", dir.c_str(), 1);
  setenv("ORV_DISPLAY", "headless", 1);
  setenv("ORV_SCRIPT", script.c_str(), 1);
  unsetenv("ORV_TEXT_CRLF");
  execl(program.c_str(), "tarvrec", out.c_str(), static_cast<char*>(nullptr));
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::string b64 = dir + "/orv-bench.b64", qp = dir + "/orv-bench.qp",
              out = dir + "/orv-bench.out", msg = dir + "/orv-bench.eml";
  std::printf("build type: %s\n", *ORV_BUILD_TYPE ? ORV_BUILD_TYPE : "none (unoptimised)");
  std::printf("generating inputs in %s ...\n", dir.c_str());
  make_base64(b64, 200'000'000);
  make_quoted_printable(qp, 50'000'000);
  make_many_parts(msg, 10'000);

  std::printf("%-38s %11s %9s %14s %14s\n", "", "input", "time", "speed", "memory");
  for (int round = 0; round < 2; ++round) {
    report("decode_body base64 (file to file)", file_mb(b64), measure([&] {
             return decode_file(b64, out, platform::text::TransferEncoding::base64);
           }));
    char* args[] = {const_cast<char*>("base64"), const_cast<char*>("-d"), b64.data(), nullptr};
    report("coreutils base64 -d (same file)", file_mb(b64), measure_command("base64", args, out));
  }
  report("decode_body quoted-printable", file_mb(qp), measure([&] {
           return decode_file(qp, out, platform::text::TransferEncoding::quoted_printable);
         }));

  Result walk = measure([&] {
    mime::temp_names().init(dir);
    mime::MailcapDatabase db;
    db.entries.push_back({"text/plain", " cat %s", {}, false, false, {}});
    db.entries.push_back({"image/*", " xv %s", {}, false, false, {}});
    mime::Tarvo engine(&db);
    if (!engine.open_input(msg)) return 1;
    return mime::walk_message(engine).size() == 10'000 ? 0 : 2;
  });
  report("walk_message, 10,000 parts", file_mb(msg), walk);
  std::printf("%-38s %8.0f parts/s\n", "", 10'000 / walk.seconds);

  std::string two = dir + "/orv-bench-two.eml";
  make_two_parts(two, b64);
  std::printf("\nthe same base64 bytes as the second part of a multipart (%.1f MB message):\n",
              file_mb(two));
  for (int round = 0; round < 2; ++round) {
    char* args[] = {const_cast<char*>("base64"), const_cast<char*>("-d"), b64.data(), nullptr};
    report("coreutils base64 -d (the part's bytes)", file_mb(b64),
           measure_command("base64", args, out));
    report("walk: walk_message finds the part", file_mb(two),
           measure([&] { return walk_and_play(dir, two, out, false); }));
    report("walk, then play part 2 (decode)", file_mb(two),
           measure([&] { return walk_and_play(dir, two, out, true); }));
  }

  std::string bin = dir + "/orv-bench.bin";
  make_binary(bin, 200'000'000);
  std::printf("\nthe composer's Ok on one binary file:\n");
  for (int round = 0; round < 2; ++round) {
    char* args[] = {const_cast<char*>("base64"), const_cast<char*>("-w"), const_cast<char*>("72"),
                    bin.data(), nullptr};
    report("coreutils base64 -w 72 (same file)", file_mb(bin),
           measure_command("base64", args, out));
    // The floor: the same bytes copied, not encoded, to the same output file.
    char* copy[] = {const_cast<char*>("cat"), bin.data(), nullptr};
    report("floor: cat of the same file", file_mb(bin), measure_command("cat", copy, out));
    report("write_mime_body, one part (base64)", file_mb(bin),
           measure([&] { return compose_body(bin, out); }));
    report("tarvrec run: Open, Ok", file_mb(bin),
           measure([&] { return run_tarvrec(dir, bin, out); }));
  }
  for (const std::string& f : {dir + "/orv-bench.mailcap", dir + "/orv-bench.orvscript", bin})
    std::remove(f.c_str());

  for (const std::string& f : {b64, qp, out, msg, two}) std::remove(f.c_str());
  return 0;
}
