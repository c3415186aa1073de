/*
 * Runs the actions on message parts: each one clears the Info list, takes the selected part and
 * opens its input on a fresh Tarvo before using it. Playing then goes through the part's mailcap
 * entry, saving through the file dialog. A program that outlives the call leaves a data file in
 * kept_file, and two owners share the cleanup. Parallel parts keep theirs until
 * wait_for_parallel_parts deletes it; other files move to loose_files_ with their task number, for
 * a later sweep.
 */
#include "mime/viewer/part_player.h"

#include <cstdio>

#include "mime/mailcap_exec.h"
#include "mime/part_file.h"
#include "mime/part_label.h"
#include "mime/viewer/save_name.h"
#include "mime/viewer/viewer_host.h"
#include "platform/fs/dos_fs.h"
#include "platform/process/task_list.h"
#include "platform/win/win.h"

namespace mime::viewer {

namespace win = platform::win;

namespace {

constexpr int kInfoList = 406;

std::string format(const char* fmt, int a, int b = 0) {
  // Output is cut at 127 characters. A format with a single %d ignores b, which printf allows.
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

}  // namespace

PartPlayer::~PartPlayer() { remove_finished_files(); }

void PartPlayer::info(const std::string& line) { win::list_add(box_, kInfoList, line); }

BodyPart* PartPlayer::part_at(int selected) {
  if (parts_.empty()) return nullptr;
  // A negative position becomes 0, so -1 takes the first part. With three parts, position 3 gives
  // null, as an empty list does.
  size_t i = selected < 0 ? 0 : static_cast<size_t>(selected);
  return i < parts_.size() ? &parts_[i] : nullptr;
}

int PartPlayer::play(Tarvo& engine, BodyPart& part) {
  // A failed open returns 0, which callers read as no running task, so nothing is queued for
  // removal.
  if (!open_part_input(engine, part)) {
    info("Cannot open " + part.file_name);
    return 0;
  }
  return ExecuteMailcapEntry(engine, part);
}

void PartPlayer::remove_finished_files() {
  // The index advances only past a running task; erase moves the next entry into the current slot,
  // and stepping on would skip it.
  for (size_t i = 0; i < loose_files_.size();) {
    if (platform::IsTask(loose_files_[i].first)) {
      ++i;
      continue;
    }
    platform::remove_file(loose_files_[i].second);
    loose_files_.erase(loose_files_.begin() + static_cast<long>(i));
  }
}

void PartPlayer::do_one(int selected) {
  remove_finished_files();
  auto engine = std::make_unique<Tarvo>();
  win::list_reset(box_, kInfoList);
  BodyPart* part = part_at(selected);
  if (!part) return;
  info(format("Play part %d of document %d", part->part_number, part->document_number));
  int task = play(*engine, *part);
  // Ownership of the file passes to loose_files_; clearing the name leaves one owner to delete it.
  if (task > 0 && !part->kept_file.empty()) {
    loose_files_.emplace_back(task, part->kept_file);
    part->kept_file.clear();
  }
}

void PartPlayer::do_all(int selected) {
  remove_finished_files();
  auto engine = std::make_unique<Tarvo>();
  win::list_reset(box_, kInfoList);
  if (parts_.size() >= 2) info("Play multiple parts");
  BodyPart* chosen = part_at(selected);
  if (!chosen) return;
  const int d = chosen->document_number;
  const char m = chosen->mode;
  info(format(m == 'A'   ? "of document %d as alternatives"
              : m == 'P' ? "of document %d in parallel"
                         : "of document %d",
              d));
  for (BodyPart& part : parts_) {
    if (win::is_quitting()) break;  // the window is closing: start nothing more
    if (part.document_number != d) {
      info(format("Skip part %d of document %d", part.part_number, part.document_number));
      continue;
    }
    int result = play(*engine, part);
    // The engine moves into the part so that it lives as long as the part's program. That leaves
    // the local pointer null, hence the new engine before the next round.
    if (m == 'P') {
      part.task = result;
      part.kept_engine = std::move(engine);
    } else if (result > 0 && !part.kept_file.empty()) {
      // A parallel part inside a document played one after another: nothing waits for it.
      loose_files_.emplace_back(result, part.kept_file);
      part.kept_file.clear();
    }
    engine = std::make_unique<Tarvo>();
  }
  engine.reset();
  if (m == 'P') {
    info("Wait for all the parts to finish");
    // Selecting the last line brings it into view, and UpdateWindow paints it before the wait
    // begins.
    win::list_select(box_, kInfoList, win::list_count(box_, kInfoList) - 1);
    win::UpdateWindow(box_);
    wait_for_parallel_parts();
    info("Done.");
    win::list_select(box_, kInfoList, win::list_count(box_, kInfoList) - 1);
  }
}

void PartPlayer::wait_for_parallel_parts() {
  // The timer's messages wake GetMessage about twice a second, so the end of a task is noticed
  // without user input. Disabling the box stops the user from starting another action while
  // messages are dispatched here.
  bool timer = win::SetTimer(box_, 1, 500) != 0;
  if (timer) win::EnableWindow(box_, false);
  while (true) {
    // Parts are awaited in list order: if the second ends first, its file stays until the first
    // has ended.
    BodyPart* running = nullptr;
    for (BodyPart& p : parts_)
      if (p.task > 0) {
        running = &p;
        break;
      }
    if (!running) break;
    win::MSG msg;
    while (platform::IsTask(static_cast<int>(running->task)) && !win::is_quitting() &&
           win::GetMessage(&msg)) {
      win::TranslateMessage(&msg);
      win::DispatchMessage(&msg);
    }
    running->task = 0;
    running->kept_engine.reset();
    if (!running->kept_file.empty()) platform::remove_file(running->kept_file);
    running->kept_file.clear();
  }
  if (timer) {
    win::EnableWindow(box_, true);
    win::KillTimer(box_, 1);
  }
}

void PartPlayer::file_as(int selected) {
  auto engine = std::make_unique<Tarvo>();
  win::list_reset(box_, kInfoList);
  info("Save to file");
  BodyPart* part = part_at(selected);
  if (!part) return;
  // An extension of "txt" puts "*.txt" first and keeps "*.*" as the second choice; labels and
  // patterns alternate between bars.
  std::optional<std::string> ext = entry_field(part->entry, "file-extension");
  win::OpenFileName ofn;
  ofn.owner = box_;
  ofn.filter = ext ? "Save file (*." + *ext + ")|*." + *ext + "|All files (*.*)|*.*||"
                   : "Mailcap file (*.*)|*.*||";
  ofn.max_file = 255;
  ofn.file = save_name(part_name(*part));
  if (!win::GetSaveFileName(ofn)) return;
  if (!open_part_input(*engine, *part)) {
    info("Cannot open " + part->file_name);
    return;
  }
  write_part_file(*engine, *part, ofn.file);
}

}  // namespace mime::viewer
