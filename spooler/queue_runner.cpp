#include "spooler/queue_runner.h"

#include <ctime>

#include "common/spool_names.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "spooler/failed_folder.h"

namespace orv {

bool QueueRunner::scan() {
  return queue_.scan(spool_dir_, [this](const std::string& text) { list_.message(text); });
}

int QueueRunner::send_head() {
  const SpoolEntry* head = queue_.head();
  if (head == nullptr) return 0;
  std::set<std::string> unavailable;
  // Passes a copy, since a successful send removes the entry from the queue while send_entry()
  // still holds a reference to it.
  return send_entry(SpoolEntry(*head), unavailable);
}

int QueueRunner::send_round() {
  // A copy again: entries leave queue_ during the loop, which would upset iterating over it
  // directly.
  const std::vector<SpoolEntry> entries = queue_.entries();
  std::set<std::string> unavailable;
  int worst = 0;
  sender_.begin_round();
  for (const SpoolEntry& entry : entries) {
    int result = send_entry(entry, unavailable);
    if (result > worst) worst = result;
  }
  sender_.end_round();
  return worst;
}

int QueueRunner::send_entry(const SpoolEntry& entry, std::set<std::string>& unavailable_relays) {
  std::vector<std::string> words;
  int built = spool_sending_words(spool_dir_, entry.sequence, words);
  if (built != 0) return built;
  if (unavailable_relays.count(words[2]) != 0) return 1;  // waits for the next round, untried

  list_.progress(0, 100);
  // Out of the queue the moment the relay has it: the window in which a kill sends it twice is
  // then only the time between the relay's reply and the removal.
  bool removed = false;
  sender_.on_accepted([&] {
    queue_.remove(spool_dir_, entry.sequence);
    removed = true;
  });
  SmtpResult result = sender_.send(words);
  sender_.on_accepted(nullptr);
  list_.clear_progress();
  if (result == SmtpResult::sent || removed) {
    if (!removed) queue_.remove(spool_dir_, entry.sequence);
    return 0;
  }
  if (sender_.relay_unavailable()) unavailable_relays.insert(words[2]);
  after_failure(entry, words[1]);
  return 1;
}

void QueueRunner::after_failure(const SpoolEntry& entry, const std::string& data_file) {
  const int n = entry.sequence;
  if (!platform::file_exists(data_file)) {
    // Nothing to keep: a control file whose message is gone would fail for ever.
    list_.message(
        message_printf("Queued message %d has no data file; removed from the queue\n", n));
    queue_.remove(spool_dir_, entry.sequence);
    return;
  }
  const int attempts = entry.attempts + 1;
  const long waited = static_cast<long>(std::time(nullptr)) - entry.queued_time;
  // Both limits must be reached: ten tries within an hour, or three tries in six days, still leave
  // the message queued.
  const bool give_up = attempts >= give_up_attempts && waited >= give_up_seconds;
  if (sender_.failure_is_temporary() && !give_up) {
    if (spool_note_attempt(spool_dir_, entry.sequence, attempts)) {
      list_.message(message_printf(
          "Message %d not sent (try %d); it stays queued for the next round\n", n, attempts));
      return;
    }
    list_.message(message_printf("Could not count the try of message %d\n", n));
    return;
  }
  std::string where;
  if (!keep_failed_message(data_file, entry, folder_dir_, where)) {
    // Removing it now would lose the message: it stays queued for the next attempt.
    list_.error_report(message_printf("Could not keep the unsent message in %s; it stays queued\n",
                                      platform::native_path(where).c_str()));
    return;
  }
  list_.message(
      message_printf("Unsent message kept in folder %s\n", platform::native_path(where).c_str()));
  // Removal comes last, once the failed folder holds the message.
  queue_.remove(spool_dir_, entry.sequence);
}

}  // namespace orv
