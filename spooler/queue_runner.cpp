#include "spooler/queue_runner.h"

#include "common/spool_names.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "spooler/failed_folder.h"

bool QueueRunner::scan() {
  return queue_.scan(spool_dir_, [this](const std::string& text) { list_.message(text); });
}

int QueueRunner::send_head() {
  const SpoolEntry* head = queue_.head();
  if (head == nullptr) return 0;
  const SpoolEntry entry = *head;
  std::vector<std::string> words;
  int built = spool_sending_words(spool_dir_, entry.sequence, words);
  if (built != 0) return built;

  list_.progress(0, 100);
  int result = sender_.send(words);
  list_.clear_progress();

  if (result != 0 && !platform::file_exists(words[1])) {
    // Nothing to keep: a control file whose message is gone would fail for ever.
    list_.message(message_printf("Queued message %d has no data file; removed from the queue\n",
                                 static_cast<int>(entry.sequence)));
  } else if (result != 0) {
    std::string where;
    if (!keep_failed_message(words[1], entry, folder_dir_, where)) {
      // Removing it now would lose the message: it stays queued for the next attempt.
      list_.error_report(
          message_printf("Could not keep the unsent message in %s; it stays queued\n",
                         platform::native_path(where).c_str()));
      return 1;
    }
    list_.message(
        message_printf("Unsent message kept in folder %s\n", platform::native_path(where).c_str()));
  }
  queue_.remove(spool_dir_, entry.sequence);
  return result == 0 ? 0 : 1;
}
