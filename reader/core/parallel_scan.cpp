#include "reader/core/parallel_scan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "reader/core/folder_lines.h"
#include "reader/core/folder_scanner.h"
#include "reader/core/scan_sink.h"

namespace orv {

namespace {

// The sequential scan reads in blocks of this size from offset 0; a part reads its blocks on
// the same grid, so that a scan that stops leaves the folder's end where the sequential scan
// leaves it.
constexpr int64_t read_block = 1 << 16;

// How far a part was read.
struct PartRead {
  bool stopped = false;     // the sink stopped (the file is no folder)
  int64_t scanned_end = 0;  // position after the last byte read
  int64_t block_end = 0;    // end of the block the reading stopped in, on the sequential grid
};

struct PartScan {
  int64_t start = 0;
  int64_t end = -1;  // the next part's start; -1 for the last part, read to the end of the file
  std::vector<std::unique_ptr<MessageHeader>> records;
  int count = 0;
  bool not_a_folder = false;
  bool saw_mmdf = false;
  PartRead read;
  std::atomic<int> found{0};

  // Its piece of the private copy: counted first, then written while the part is scanned.
  PartRead counted;
  int64_t copy_size = 0;
  int64_t copy_start = 0;
  int64_t copy_written = 0;
  int64_t copy_end = 0;  // of what was written
  ScanSink::CopyFailure copy_failure;
};

// Feeds [start, until) to the splitter (until -1: to the end of the file).
template <typename Splitter>
PartRead feed_part(const platform::DosFile& folder, int64_t start, int64_t until,
                   Splitter& splitter) {
  std::vector<char> buffer(static_cast<size_t>(read_block));
  PartRead read;
  int64_t pos = start;
  for (;;) {
    int64_t block_start = pos / read_block * read_block;
    int64_t want = block_start + read_block - pos;
    if (until >= 0) want = std::min(want, until - pos);
    if (want <= 0) break;
    size_t got = folder.read_at(buffer.data(), size_t(want), pos);
    if (got == 0) break;
    pos += int64_t(got);
    if (!splitter.feed(std::string_view(buffer.data(), got))) {
      read.stopped = true;
      read.block_end = block_start + read_block;
      break;
    }
  }
  read.scanned_end = pos;
  if (!read.stopped) read.block_end = pos;
  return read;
}

void note_found(int count, void* counter) {
  static_cast<std::atomic<int>*>(counter)->store(count, std::memory_order_relaxed);
}

// The size of the part's piece of the copy; the part is read as its scan will read it.
void count_copy(const PartsRequest& request, PartScan& part) {
  CopySizeSink sink;
  FolderLineSplitter<CopySizeSink> splitter(sink, part.start);
  part.counted = feed_part(*request.folder, part.start, part.end, splitter);
  splitter.finish();
  part.copy_size = sink.size();
}

// Scans the part into its records and, for the incoming mailbox, writes its piece of the copy
// at copy_start.
void scan_part(const PartsRequest& request, PartScan& part, bool first) {
  FolderScanner::Hooks hooks;
  hooks.message_found = note_found;
  hooks.context = &part.found;
  FolderScanner scanner(part.records, request.incoming, first, hooks);
  std::unique_ptr<CopyWriter> writer;
  if (request.incoming) writer = std::make_unique<CopyWriter>(request.copy, part.copy_start);
  ScanSink sink(scanner, writer.get(), part.copy_start);
  FolderLineSplitter<ScanSink> splitter(sink, part.start);
  // A part of the incoming mailbox is read no further than its size was counted.
  int64_t until = request.incoming ? part.counted.scanned_end : part.end;
  part.read = feed_part(*request.folder, part.start, until, splitter);
  splitter.finish();
  part.not_a_folder = sink.failed();
  // A file that is no folder leaves in the copy what the sequential scan leaves: what was
  // written before its first line.
  if (!part.not_a_folder) sink.flush_copy();
  if (writer) part.copy_end = writer->position();
  part.copy_failure = sink.copy_failure();
  part.saw_mmdf = scanner.saw_mmdf_separator();
  part.copy_written = sink.copy_offset() - part.copy_start;
  if (!part.not_a_folder) part.count = scanner.finish();
}

// Runs work(i) for i < n, each on a thread of its own, calling tick() on this thread about
// every 50 ms until all are done. An exception in a worker is thrown again here.
template <typename Work>
void run_parts(size_t n, const Work& work, const std::function<void()>& tick) {
  std::mutex mutex;
  std::condition_variable done_signal;
  size_t done = 0;
  std::vector<std::exception_ptr> errors(n);
  auto run = [&](size_t i) {
    try {
      work(i);
    } catch (...) {
      errors[i] = std::current_exception();
    }
    std::lock_guard<std::mutex> hold(mutex);
    ++done;
    done_signal.notify_one();
  };
  std::vector<std::thread> threads;
  threads.reserve(n);
  size_t i = 0;
  try {
    for (; i < n; ++i) threads.emplace_back(run, i);
  } catch (const std::system_error&) {
    // No more threads to be had: the rest run here.
    for (; i < n; ++i) run(i);
  }
  {
    std::unique_lock<std::mutex> hold(mutex);
    while (done < n) {
      if (!done_signal.wait_for(hold, std::chrono::milliseconds(50), [&] { return done == n; })) {
        hold.unlock();
        if (tick) tick();
        hold.lock();
      }
    }
  }
  for (auto& t : threads) t.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

// Moves the records of the parts into the folder as messages 1 to n.
void join_records(std::vector<PartScan>& parts, size_t kept, FolderState& folder) {
  size_t total = 0;
  for (size_t k = 0; k < kept; ++k) total += size_t(parts[k].count);
  auto& headers = folder.headers;
  size_t slots = headers.size();
  if (total > slots) headers.resize(slots + 25 * ((total - slots + 24) / 25));
  folder.max_headers = int(headers.size());
  size_t n = 0;
  for (size_t k = 0; k < kept; ++k) {
    PartScan& p = parts[k];
    for (int i = 0; i < p.count; ++i, ++n) {
      std::unique_ptr<MessageHeader>& record = p.records[size_t(i)];
      record->index_number = int(n + 1);
      // A slot keeps its record once made.
      if (headers[n]) {
        *headers[n] = std::move(*record);
      } else {
        headers[n] = std::move(record);
      }
    }
    p.records.clear();
  }
  folder.message_count = int(total);
}

}  // namespace

int scan_parts_for(const ParallelScanSettings& s, int64_t size) {
  int threads = s.threads;
  if (threads <= 0) {
    threads = int(std::thread::hardware_concurrency());
    threads = std::min(std::max(threads, 1), s.max_threads);
  }
  int64_t by_size = size / std::max<int64_t>(s.min_part_bytes, 1);
  return int(std::max<int64_t>(1, std::min<int64_t>(threads, by_size)));
}

PartsOutcome scan_in_parts(const PartsRequest& request, FolderState& folder,
                           PartsResult& result_r) {
  size_t n = request.starts.size();
  std::vector<PartScan> parts(n);
  for (size_t i = 0; i < n; ++i) {
    parts[i].start = request.starts[i];
    parts[i].end = i + 1 < n ? request.starts[i + 1] : -1;
  }

  // A part that stopped ends the folder: the parts after it were never read as part of it.
  auto parts_until_stop = [&](auto stopped) {
    for (size_t i = 0; i < n; ++i)
      if (stopped(parts[i])) return i + 1;
    return n;
  };

  size_t scanned = n;
  if (request.incoming) {
    run_parts(
        n, [&](size_t i) { count_copy(request, parts[i]); }, nullptr);
    scanned = parts_until_stop([](const PartScan& p) { return p.counted.stopped; });
    int64_t copy_start = 0;
    for (size_t i = 0; i < scanned; ++i) {
      parts[i].copy_start = copy_start;
      copy_start += parts[i].copy_size;
    }
    // Space set aside first spares the writers from allocating it under the file's lock; where
    // it cannot be, the writes allocate it, and a full disk shows as a failed write.
    if (copy_start > 0) request.copy->reserve(copy_start);
  }

  auto tick = [&] {
    if (!request.progress) return;
    int found = 0;
    for (const auto& p : parts) found += p.found.load(std::memory_order_relaxed);
    request.progress(found);
  };
  run_parts(
      scanned, [&](size_t i) { scan_part(request, parts[i], i == 0); }, tick);

  size_t kept =
      parts_until_stop([](const PartScan& p) { return p.read.stopped || p.not_a_folder; });
  kept = std::min(kept, scanned);
  for (size_t i = 0; i < kept; ++i) {
    if (parts[i].copy_failure.failed) {
      result_r.error = parts[i].copy_failure.error;
      result_r.failed_offset = parts[i].copy_failure.offset;
      result_r.failed_line = parts[i].copy_failure.line;
      return PartsOutcome::copy_failed;
    }
  }
  if (parts[0].not_a_folder) {
    // The pieces of later parts go; the first part wrote what the sequential scan writes.
    if (request.incoming && !request.copy->truncate(parts[0].copy_end)) {
      result_r.error = errno;
      return PartsOutcome::copy_failed;
    }
    return PartsOutcome::not_a_folder;
  }
  for (size_t i = 0; i < kept; ++i) {
    const PartScan& p = parts[i];
    // A part after the first that is not a folder was cut where the file no longer holds a
    // separator: it changed while it was read. So it did when a piece of the copy is not
    // what was counted for it.
    if (p.saw_mmdf || p.not_a_folder) return PartsOutcome::sequential;
    if (request.incoming && p.copy_written != p.copy_size) return PartsOutcome::sequential;
  }

  const PartRead& last = parts[kept - 1].read;
  int64_t file_end = std::max(request.size, parts[n - 1].read.scanned_end);
  result_r.folder_end = std::min(last.block_end, file_end);
  join_records(parts, kept, folder);
  return PartsOutcome::scanned;
}

}  // namespace orv
