#pragma once
// The spooler's main window, the dialog SPOOLERBOX: login, the message list every other part
// reports to, the queue list, the buttons and system-menu commands, the progress bar, and the
// queue runner that works from idle processing while the window is minimized.
//
// Commands run one after another: a network exchange blocks the window, and input that
// arrives meanwhile waits in the queue until the exchange has ended.

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/win.h"
#include "spooler/imap_retriever.h"
#include "spooler/message_list.h"
#include "spooler/net_connection.h"
#include "spooler/pop3_retriever.h"
#include "spooler/queue_runner.h"
#include "spooler/smtp_sender.h"
#include "spooler/spooler_login.h"
#include "spooler/spooler_schedule.h"
#include "spooler/transport.h"

namespace orv {

namespace spooler_command {
constexpr int exit = 100;
constexpr int about = 101;
constexpr int send_next = 102;
constexpr int fetch = 107;
constexpr int show_queue = 109;
constexpr int relogin = 110;
constexpr int dismiss_error = 112;
constexpr int login = 113;
constexpr int minimise = 303;
}  // namespace spooler_command

constexpr int spooler_message_list = 131;
constexpr int spooler_queue_list = 140;
constexpr int spooler_progress_frame = 405;

class SpoolerWindow : public MessageList {
 public:
  using Clock = std::function<long()>;
  // With `fetch_transport` the IMAP fetch has a connection of its own, which stays in IDLE
  // between fetches where the server offers it, so new mail is fetched as soon as the server
  // announces it while the window is minimized.
  SpoolerWindow(
      SpoolerLoginState login, SpoolerLogin& login_step, Transport& transport,
      Clock clock = [] { return static_cast<long>(std::time(nullptr)); },
      Transport* fetch_transport = nullptr);
  ~SpoolerWindow() override;

  // Creates SPOOLERBOX, shows it with `show` (SW_SHOWNORMAL, SW_MINIMIZE), sets up the idle
  // processing and posts Login. 0 when the template is missing.
  platform::win::HWND create(int show);
  platform::win::HWND hwnd() const { return hwnd_; }

  // Message list output, error report and progress display.
  void message(std::string_view text) override;
  void error_report(std::string_view text) override;
  void progress(int step, int steps) override;
  void clear_progress() override;

  const SpoolerLoginState& login() const { return login_; }
  int progress_percent() const { return progress_; }
  bool mail_waiting() const;
  const SpoolerSchedule& schedule() const { return schedule_; }

  // The longest the message list grows: an unattended spooler adds lines for as long as it
  // runs, so the oldest go.
  static constexpr int message_list_limit = 1000;

 private:
  // Runs a network exchange: the window is kept alive while it waits, and the commands that
  // arrive meanwhile run after it, one by one.
  void exchange(void (SpoolerWindow::*work)());
  void while_waiting();
  bool procedure(platform::win::HWND d, platform::win::UINT m, platform::win::WPARAM w,
                 platform::win::LPARAM l);
  bool command(int id);
  void do_login();
  void fill_queue_list(bool rescan);
  void fetch();
  void send_next();
  void paint();
  void redraw_icon();
  bool idle();
  void add_line(std::string_view line);

  SpoolerLoginState login_;
  bool first_login_ = true;
  SpoolerLogin& login_step_;
  Clock clock_;
  NetConnection net_;
  SmtpSender sender_;
  Pop3Retriever retriever_;
  std::unique_ptr<NetConnection> fetch_net_;  // the IMAP fetch's own, with fetch_transport
  ImapRetriever imap_;
  std::unique_ptr<QueueRunner> runner_;
  SpoolerSchedule schedule_;
  platform::win::HWND hwnd_ = 0;
  int progress_ = 0;
  std::string partial_line_;
  platform::win::IdleHook previous_idle_;
  Transport& transport_;
  Transport* fetch_transport_;
  bool exchanging_ = false;
  bool idle_fetch_posted_ = false;
  struct Deferred {
    platform::win::UINT message;
    platform::win::WPARAM wparam;
  };
  std::vector<Deferred> deferred_;
};

}  // namespace orv
