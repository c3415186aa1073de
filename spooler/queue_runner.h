#pragma once
// The spooler's work on its queue: scanning it and sending through the SMTP sender.
//
// send_head() and send_round() return 0 when everything tried was sent (or the queue is empty),
// 1 when a control file could not be opened or a message was not sent, 2 when a control file
// holds a line of unknown type (that entry stays queued).
//
// A message that fails for a passing reason (a 4xx reply, no connection, a lost reply) stays
// queued with its attempt count in its control file and is tried again in the next round; it
// goes to the folder "failed" after a refusal (5xx), or once it has failed `give_up_attempts`
// times and has waited `give_up_seconds` since it was queued.

#include <set>
#include <string>

#include "common/spool_queue.h"
#include "spooler/message_list.h"
#include "spooler/smtp_sender.h"

namespace orv {

class QueueRunner {
 public:
  static constexpr int give_up_attempts = 10;
  static constexpr long give_up_seconds = 5L * 24 * 60 * 60;

  // `folder_dir` receives the folder "failed" for messages that could not be sent.
  QueueRunner(SmtpSender& sender, MessageList& list, std::string spool_dir, std::string folder_dir)
      : sender_(sender),
        list_(list),
        spool_dir_(std::move(spool_dir)),
        folder_dir_(std::move(folder_dir)) {}

  // Rescans the spool directory; true when any control file was found, valid or not.
  bool scan();
  // Sends the head of the queue as it was scanned.
  int send_head();
  // Sends every entry of the queue as it was scanned, in order, over one SMTP session per
  // relay; a relay that cannot be reached is not tried again in the same round.
  int send_round();
  const SpoolQueue& queue() const { return queue_; }
  void clear() { queue_.clear(); }
  const std::string& spool_dir() const { return spool_dir_; }

 private:
  int send_entry(const SpoolEntry& entry, std::set<std::string>& unavailable_relays);
  // A failed message: kept for the next round, or moved to the failed folder.
  void after_failure(const SpoolEntry& entry, const std::string& data_file);

  SmtpSender& sender_;
  MessageList& list_;
  std::string spool_dir_;
  std::string folder_dir_;
  SpoolQueue queue_;
};

}  // namespace orv
