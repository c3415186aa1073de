#include "platform/process/win_exec.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

extern char** environ;

#include "platform/process/command_line.h"
#include "platform/process/foreground.h"
#include "platform/process/program_search.h"
#include "platform/process/task_registry.h"
#include "platform/process/terminal_handoff.h"

namespace platform {

namespace {

constexpr int kFileNotFound = 2;
constexpr int kFileBusy = 5;
constexpr int kOutOfMemory = 8;
constexpr int kBadFormat = 11;

// Reduces system error numbers to the few start codes; too many processes or open files count as
// out of memory, and unlisted errors as bad format.
int start_error(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kFileNotFound;
    case ETXTBSY:
      return kFileBusy;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
      return kOutOfMemory;
    default:
      return kBadFormat;
  }
}

// Between fork and exec: only calls that are safe there. Reports a failed exec through `report`.
[[noreturn]] void become_program(const char* path, char* const argv[], char* const envp[],
                                 bool hand_terminal, TerminalGrant grant, bool hidden_input,
                                 const char* error_output, int report) {
  if (hand_terminal) {
    setpgid(0, grant.group);
    if (grant.fd >= 0) set_foreground_group(grant.fd, getpgrp());
  }
  if (hidden_input) {
    int null_fd = open("/dev/null", O_RDONLY);
    if (null_fd >= 0 && null_fd != 0) {
      dup2(null_fd, 0);
      close(null_fd);
    }
  }
  if (error_output != nullptr) {
    // Made by the caller; never followed through a link put in its place.
    int err_fd = open(error_output, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (err_fd >= 0) {
      dup2(err_fd, 2);
      close(err_fd);
    }
  }
  // What this program ignores or blocks would otherwise be inherited through exec.
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD}) {
    signal(sig, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(path, argv, envp);
  int err = errno;
  [[maybe_unused]] ssize_t n = write(report, &err, sizeof err);
  _exit(127);
}

// This program's environment with `extra` put in (a name given there replaces its old value).
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view word(*entry);
    std::string_view name = word.substr(0, word.find('='));
    bool replaced = false;
    for (const std::string& e : extra) {
      // The "=" is part of the comparison, so an extra "PATH=/x" replaces PATH but leaves PATHEXT
      // alone.
      if (e.compare(0, name.size() + 1, std::string(name) + "=") == 0) replaced = true;
    }
    if (!replaced) out.emplace_back(word);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

}  // namespace

int start_program(const std::vector<std::string>& argv, int show) {
  return start_program(argv, show, {});
}

int start_program(const std::vector<std::string>& argv, int show,
                  const std::vector<std::string>& environment) {
  return start_program(argv, show, environment, "");
}

int start_program(const std::vector<std::string>& argv, int show,
                  const std::vector<std::string>& environment, const std::string& error_output) {
  if (argv.empty()) return kFileNotFound;
  // The program would get a word holding a NUL byte cut short there, a file name naming
  // another file.
  for (const std::vector<std::string>* words : {&argv, &environment}) {
    for (const std::string& word : *words) {
      if (word.find('\0') != std::string::npos) return kFileNotFound;
    }
  }
  std::string path;
  if (int code = find_program(argv[0], program_search_directories(), path); code != 0) {
    return code;
  }
  // A DOS name whose ".exe" the search dropped ("tarvrec.exe") reaches the program under the
  // name it has here, which is also the name its per-program settings (ORV_SCRIPT_<NAME>) use.
  std::string program_name = argv[0];
  if (program_name.ends_with(".exe") && !path.ends_with(".exe"))
    program_name.resize(program_name.size() - 4);
  std::vector<char*> args;
  args.push_back(program_name.data());
  for (size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_words = child_environment(environment);
  std::vector<char*> envp;
  for (std::string& word : env_words) envp.push_back(word.data());
  envp.push_back(nullptr);

  bool handoff = terminal_handoff() != nullptr;
  bool hand_terminal = handoff && show != kStartHidden;
  TerminalGrant grant;
  if (hand_terminal) grant = acquire_terminal();

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    if (hand_terminal) abandon_terminal();
    return kOutOfMemory;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    become_program(path.c_str(), args.data(), envp.data(), hand_terminal, grant,
                   handoff && !hand_terminal, error_output.empty() ? nullptr : error_output.c_str(),
                   report[1]);
  }
  int fork_errno = errno;
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    if (hand_terminal) abandon_terminal();
    return start_error(fork_errno);
  }
  int group = grant.group != 0 ? grant.group : pid;
  if (hand_terminal) {
    // Also done here, so the group exists whichever of the two runs first.
    setpgid(pid, group);
    if (grant.fd >= 0) set_foreground_group(grant.fd, group);
  }

  int exec_errno = 0;
  ssize_t got;
  do {
    got = read(report[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (hand_terminal) abandon_terminal();
    return start_error(exec_errno);
  }
  int handle = add_task(pid, module_name(path), hand_terminal);
  if (hand_terminal) note_terminal_group(group);
  return handle;
}

int WinExec(std::string_view command_line, int show) {
  // A command line without words gives an empty vector, which start_program answers with "file not
  // found".
  return start_program(split_command_line(command_line), show);
}

}  // namespace platform
