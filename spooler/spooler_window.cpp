/*
 * Runs the spooler's dialog window: menu choices, idle processing and the login step post
 * commands, which procedure() hands to command(). Sending and fetching run inside exchange(),
 * during which the transports' waiting hook pumps messages, so procedure() can be entered again
 * while network work is in progress. Commands arriving then are put aside and posted again
 * afterwards. The window also passes itself to the sender and retrievers as their message list, so
 * their text, errors and progress end up in its controls. A login must create the queue runner
 * before anything can be sent.
 */
#include "spooler/spooler_window.h"

#include <cstdio>

#include "platform/fs/dos_fs.h"

namespace orv {

using namespace platform::win;

namespace {

// message() shows at most one byte less than this of a single text.
constexpr size_t text_buffer = 1024;

// Tells the spooler's own ids from other control notifications and system commands, which
// procedure() must leave to the default handling.
bool is_spooler_command(int id) {
  switch (id) {
    case spooler_command::exit:
    case spooler_command::about:
    case spooler_command::send_next:
    case spooler_command::fetch:
    case spooler_command::show_queue:
    case spooler_command::relogin:
    case spooler_command::dismiss_error:
    case spooler_command::login:
    case spooler_command::minimise:
      return true;
    default:
      return false;
  }
}

// Posting returns at once; the command runs when the message loop reaches it, after the handler
// that posted it.
void post_command(HWND hwnd, int id) { PostMessage(hwnd, WM_COMMAND, make_wparam(id, 0)); }

}  // namespace

// With a second transport IMAP has a connection of its own; without one it shares net_ with the
// sender and the POP3 retriever.
SpoolerWindow::SpoolerWindow(SpoolerLoginState login, SpoolerLogin& login_step,
                             Transport& transport, Clock clock, Transport* fetch_transport)
    : login_(std::move(login)),
      login_step_(login_step),
      clock_(std::move(clock)),
      net_(transport, *this),
      sender_(net_, *this),
      retriever_(net_, *this),
      fetch_net_(fetch_transport ? std::make_unique<NetConnection>(*fetch_transport, *this)
                                 : nullptr),
      imap_(fetch_net_ ? *fetch_net_ : net_, *this),
      transport_(transport),
      fetch_transport_(fetch_transport) {
  // An idling session keeps its connection occupied, so it is allowed only where sending does not
  // need that same connection.
  imap_.allow_idle(fetch_transport_ != nullptr);
  if (fetch_transport_) fetch_transport_->set_waiting_hook([this] { while_waiting(); });
  retriever_.remember_ids_in(Pop3SeenIds::default_path());
  imap_.remember_uids_in(ImapSeenUids::default_path());
  transport_.set_waiting_hook([this] { while_waiting(); });
}

SpoolerWindow::~SpoolerWindow() {
  // The transports belong to the caller and may outlive the window, while their hooks hold `this`.
  transport_.set_waiting_hook(nullptr);
  if (fetch_transport_) fetch_transport_->set_waiting_hook(nullptr);
  // After WM_DESTROY hwnd_ is 0 and the previous hook has already been put back.
  if (hwnd_ != 0) set_idle_hook(previous_idle_);
}

void SpoolerWindow::exchange(void (SpoolerWindow::*work)()) {
  // Lets while_waiting() pump messages and makes procedure() put commands aside until the work
  // returns.
  exchanging_ = true;
  (this->*work)();
  exchanging_ = false;
  std::vector<Deferred> waiting;
  // Takes the list over and leaves deferred_ empty for the next exchange. The messages are posted
  // in the order they came: a close requested during a send is carried out after it.
  waiting.swap(deferred_);
  for (const Deferred& d : waiting)
    if (hwnd_ != 0) PostMessage(hwnd_, d.message, d.wparam);
}

void SpoolerWindow::while_waiting() {
  // Outside an exchange the main loop handles messages, so the hook does nothing then.
  if (exchanging_ && hwnd_ != 0) pump_messages();
}

// Returns 0 when the dialog cannot be created; the idle hook is then not installed and the
// schedule stays stopped.
HWND SpoolerWindow::create(int show) {
  schedule_.start(clock_());
  hwnd_ = CreateDialog("SPOOLERBOX", 0, [this](HWND d, UINT m, WPARAM w, LPARAM l) {
    // Messages handled before CreateDialog returns find hwnd_ still 0.
    return procedure(d, m, w, l);
  });
  if (hwnd_ == 0) return 0;
  HMENU menu = GetSystemMenu(hwnd_, false);
  UINT at = 0;
  // The rising position puts these entries in order above the menu's existing ones. Choices from
  // the system menu arrive as WM_SYSCOMMAND, which is why procedure() accepts the spooler's ids
  // there as well as in WM_COMMAND.
  InsertMenu(menu, at++, MF_BYPOSITION | MF_STRING, SC_RESTORE, "&Restore");
  InsertMenu(menu, at++, MF_BYPOSITION | MF_SEPARATOR, 0, "");
  InsertMenu(menu, at++, MF_BYPOSITION | MF_STRING, spooler_command::about, "&About");
  InsertMenu(menu, at++, MF_BYPOSITION | MF_STRING, spooler_command::dismiss_error,
             "&Dismiss Error");
  InsertMenu(menu, at++, MF_BYPOSITION | MF_STRING, spooler_command::fetch, "&Fetch");
  InsertMenu(menu, at++, MF_BYPOSITION | MF_STRING, spooler_command::relogin, "Re-&Login");
  InsertMenu(menu, at++, MF_BYPOSITION | MF_STRING, spooler_command::show_queue, "Show &Q");
  InsertMenu(menu, at++, MF_BYPOSITION | MF_SEPARATOR, 0, "");
  InsertMenu(menu, at++, MF_BYPOSITION | MF_STRING, spooler_command::minimise, "Mi&nimise");
  ShowWindow(hwnd_, show);
  // Posted, so the login box opens once the message loop runs, after create() has finished.
  post_command(hwnd_, spooler_command::login);
  schedule_.started();
  previous_idle_ = set_idle_hook([this] { return idle(); });
  return hwnd_;
}

bool SpoolerWindow::procedure(HWND, UINT m, WPARAM w, LPARAM) {
  // During an exchange the window paints and takes input, but its commands wait their turn.
  const bool a_command = (m == WM_COMMAND && is_spooler_command(command_id(w))) ||
                         (m == WM_SYSCOMMAND && is_spooler_command(static_cast<int>(w))) ||
                         m == WM_CLOSE;
  if (exchanging_ && a_command) {
    // Keeps the message as it came, so that posting it again takes the same path through
    // procedure().
    deferred_.push_back({m, w});
    return true;
  }
  switch (m) {
    case WM_INITDIALOG:
      return true;
    case WM_COMMAND:
      return is_spooler_command(command_id(w)) && command(command_id(w));
    case WM_SYSCOMMAND:
      if (static_cast<int>(w) == SC_RESTORE) {
        // Posted, so the list is filled after the restore. During an exchange the window still
        // restores at once, and this command waits with the others.
        post_command(hwnd_, spooler_command::show_queue);
        return false;  // and restore as usual
      }
      return is_spooler_command(static_cast<int>(w)) && command(static_cast<int>(w));
    case WM_PAINT:
      paint();
      return true;
    case WM_CLOSE:
      return command(spooler_command::exit);
    case WM_DESTROY:
      set_idle_hook(previous_idle_);
      // From here on the methods that check hwnd_ leave the controls alone, though the sender or a
      // retriever may still report to them.
      hwnd_ = 0;
      PostQuitMessage(0);
      return true;
    default:
      return false;
  }
}

bool SpoolerWindow::command(int id) {
  switch (id) {
    case spooler_command::exit:
      // There is no runner until a login has succeeded.
      if (runner_) runner_->clear();
      DestroyWindow(hwnd_);
      return true;
    case spooler_command::about:
      DialogBox("ABOUTBOX", hwnd_);
      return true;
    case spooler_command::send_next:
      // Sending and fetching wait on the network, so they go through exchange(); the other
      // commands run directly.
      exchange(&SpoolerWindow::send_next);
      return true;
    case spooler_command::fetch:
      exchange(&SpoolerWindow::fetch);
      return true;
    case spooler_command::show_queue:
      fill_queue_list(true);
      return true;
    case spooler_command::relogin:
      post_command(hwnd_, spooler_command::login);
      return true;
    case spooler_command::dismiss_error:
      list_reset(hwnd_, spooler_message_list);
      schedule_.dismiss_error();
      // The icon changes right away instead of at the next icon check.
      if (IsIconic(hwnd_)) redraw_icon();
      return true;
    case spooler_command::login:
      do_login();
      return true;
    case spooler_command::minimise:
      if (runner_) runner_->clear();
      ShowWindow(hwnd_, SW_MINIMIZE);
      return true;
    default:
      return false;
  }
}

void SpoolerWindow::do_login() {
  // The box is skipped only for the first login of a user and password given on the command
  // line; Re-Login always asks.
  if (first_login_ && !login_.user.empty() && login_.password_given) {
    login_step_.read_profile(login_);
  } else if (login_step_.login_box(hwnd_, login_) != 1) {
    // Cancelling ends the program, for Re-Login as well as for the first login: WM_DESTROY posts
    // the quit message.
    DestroyWindow(hwnd_);
    return;
  }
  first_login_ = false;
  // Read after the user is known, and again at each login, since another user may have other
  // settings.
  login_step_.read_security(login_);
  // The runner is tied to the directories of one login, so each login replaces it.
  runner_ = std::make_unique<QueueRunner>(sender_, *this, spooler_spool_dir(login_),
                                          spooler_folder_dir(login_));
  post_command(hwnd_, spooler_command::show_queue);
}

void SpoolerWindow::fill_queue_list(bool rescan) {
  if (!runner_) return;
  // Callers that have just scanned or sent pass false and list the runner's queue as it stands.
  if (rescan) runner_->scan();
  list_reset(hwnd_, spooler_queue_list);
  if (runner_->queue().empty()) {
    list_add(hwnd_, spooler_queue_list, "<Spooler Queue is empty>");
    return;
  }
  for (const SpoolEntry& e : runner_->queue().entries()) {
    char line[64];
    // The usual line has 4 + 3 + 40 = 47 characters; a longer recipient is cut at 40, and even an
    // 11-character number leaves room in the 64 bytes.
    std::snprintf(line, sizeof line, "%4d   %-40.40s", static_cast<int>(e.sequence),
                  e.first_recipient.c_str());
    list_add(hwnd_, spooler_queue_list, line);
  }
}

// One scan, then every queued message over one session; the list shows what is left.
void SpoolerWindow::send_next() {
  if (!runner_) return;
  // With a setting that was not understood nothing is sent; the queue is still scanned and listed,
  // so the user sees what is waiting.
  if (!login_.security_problem.empty()) {
    error_report(login_.security_problem + "\n");
    fill_queue_list(true);
    return;
  }
  // Set before each round, so a Re-Login takes effect with the next send.
  sender_.configure(spooler_smtp_settings(login_));
  if (runner_->scan()) runner_->send_round();
  fill_queue_list(false);
}

void SpoolerWindow::fetch() {
  // Cleared before any return, so later news on the idling session can post a fetch again even if
  // this one stops early.
  idle_fetch_posted_ = false;
  if (login_.mail_host.empty()) {
    message("Mail server host has not been specified!");
    return;
  }
  if (!login_.security_problem.empty()) {
    error_report(login_.security_problem + "\n");
    return;
  }
  const std::vector<std::string> words = spooler_fetch_words(login_);
  Pop3Arguments args;
  std::string problem;
  // The words are parsed here only for IMAP; a result other than 1 passes the same words on to the
  // POP3 retriever below.
  if (login_.security.imap && pop3_parse_arguments(words, args, problem) == 1) {
    // An idling session of the same account fetches on; another account starts anew.
    if (imap_.idling() && imap_.idle_account() == ImapRetriever::account_of(args)) {
      imap_.resume();
      return;
    }
    imap_.stop_idle();
    imap_.retrieve_parsed(args);
    return;
  }
  imap_.stop_idle();
  retriever_.retrieve(words);
}

bool SpoolerWindow::mail_waiting() const {
  platform::FileStat st;
  // Mail is waiting when the mailbox file exists and is not empty; without a user name there is no
  // mailbox to look at.
  return !login_.user.empty() && platform::stat_file(spooler_mailbox(login_), st) && st.size > 0;
}

void SpoolerWindow::paint() {
  CellPainter painter = BeginPaint(hwnd_);
  if (painter.minimized()) {
    painter.draw_icon(spooler_icon_name(schedule_.paint_icon(mail_waiting())));
  } else if (const Window* frame = find_window(GetDlgItem(hwnd_, spooler_progress_frame))) {
    // The filled part in whole cells: a frame 40 wide at 25 percent gives 10 cells filled and 30
    // in the other colour.
    int red = frame->width * progress_ / 100;
    painter.fill(frame->y, frame->x, frame->height, red, ' ', cell_attribute(7, 1));
    painter.fill(frame->y, frame->x + red, frame->height, frame->width - red, ' ',
                 cell_attribute(7, 2));
  }
  EndPaint(hwnd_, painter);
}

void SpoolerWindow::redraw_icon() {
  // Each call moves the blinking on by one step, so this is for real icon changes; paint() shows
  // the icon already picked.
  schedule_.next_icon(mail_waiting());
  InvalidateRect(hwnd_);
  UpdateWindow(hwnd_);
}

bool SpoolerWindow::idle() {
  if (hwnd_ == 0) return false;
  bool minimized = IsIconic(hwnd_);
  // The mailbox file is looked up only for a minimized window, which spares a file access in each
  // idle round otherwise.
  IdleActions actions = schedule_.on_idle(clock_(), minimized, minimized && mail_waiting());
  if (actions.redraw_icon) redraw_icon();
  if (actions.fetch) {
    // The fetch is posted first, so the queue is listed after it.
    post_command(hwnd_, spooler_command::fetch);
    post_command(hwnd_, spooler_command::show_queue);
  }
  if (actions.send) post_command(hwnd_, spooler_command::send_next);
  // New mail announced on the idling IMAP session: fetched now, not at the next round.
  if (minimized && !exchanging_ && !idle_fetch_posted_ && imap_.idling() && imap_.idle_news()) {
    // Idle processing comes round again before the posted fetch has run; the flag keeps it from
    // posting another for the same news.
    idle_fetch_posted_ = true;
    post_command(hwnd_, spooler_command::fetch);
    post_command(hwnd_, spooler_command::show_queue);
  }
  return true;
}

void SpoolerWindow::add_line(std::string_view line) {
  if (hwnd_ == 0) return;
  // Makes room first, so the list stays within its limit after the new line is added.
  while (list_count(hwnd_, spooler_message_list) >= message_list_limit)
    list_delete(hwnd_, spooler_message_list, 0);
  int at = list_add(hwnd_, spooler_message_list, line);
  list_select(hwnd_, spooler_message_list, at);  // keeps the newest line in view
}

// Splits the text into list lines: "a\nb\n" gives "a" and "b" with no empty line at the end, while
// "a\n\nb" keeps the empty one in the middle.
void SpoolerWindow::message(std::string_view text) {
  text = text.substr(0, text_buffer - 1);
  while (!text.empty()) {
    size_t end = text.find('\n');
    add_line(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void SpoolerWindow::error_report(std::string_view text) {
  message(text);
  // Redraws only when the error state is new; a run of errors would otherwise step the blinking
  // with each report.
  if (schedule_.set_error() && hwnd_ != 0 && IsIconic(hwnd_)) redraw_icon();
}

void SpoolerWindow::progress(int step, int steps) {
  if (hwnd_ == 0 || IsIconic(hwnd_) || steps <= 0) return;
  // Whole percent, rounded down: step 1 of 3 gives 33. The check above keeps zero steps from being
  // divided by.
  progress_ = step * 100 / steps;
  InvalidateRect(hwnd_);
  // Paints at once, since the work reporting its progress may go on for some time before messages
  // are handled.
  UpdateWindow(hwnd_);
}

void SpoolerWindow::clear_progress() {
  // Reset even while minimized, so a restored window does not show an old bar.
  progress_ = 0;
  // A minimized window shows no bar; repainting it would step the blinking icon.
  if (hwnd_ == 0 || IsIconic(hwnd_)) return;
  InvalidateRect(hwnd_);
  UpdateWindow(hwnd_);
}

}  // namespace orv
