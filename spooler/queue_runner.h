#pragma once
// The spooler's work on its queue: scanning it and sending its head through the SMTP sender.
//
// send_head() returns 0 when sent or when the queue is empty, 1 when the control file could not
// be opened or the sender failed, 2 when the control file holds a line of unknown type.

#include <string>

#include "common/spool_queue.h"
#include "spooler/message_list.h"
#include "spooler/smtp_sender.h"

class QueueRunner {
 public:
  // `folder_dir` receives the folder "failed" for messages that could not be sent.
  QueueRunner(SmtpSender& sender, MessageList& list, std::string spool_dir, std::string folder_dir)
      : sender_(sender),
        list_(list),
        spool_dir_(std::move(spool_dir)),
        folder_dir_(std::move(folder_dir)) {}

  // Rescans the spool directory; true when any control file was found, valid or not.
  bool scan();
  int send_head();
  const SpoolQueue& queue() const { return queue_; }
  void clear() { queue_.clear(); }
  const std::string& spool_dir() const { return spool_dir_; }

 private:
  SmtpSender& sender_;
  MessageList& list_;
  std::string spool_dir_;
  std::string folder_dir_;
  SpoolQueue queue_;
};
