/*
 * Runs the Python script as a child process and learns its port from the first line on the child's
 * stdout, read through a pipe; the destructor kills and reaps the child. If the pipe, fork or exec
 * fails, the port stays 0 and started() is false.
 */
#include "tests/interop/spooler/fault_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace orv {

FaultServer::FaultServer(const std::vector<std::string>& words) {
  int out[2];
  if (pipe(out) != 0) return;
  std::vector<std::string> argv_text = {"python3", ORV_FAULT_SERVER};
  argv_text.insert(argv_text.end(), words.begin(), words.end());
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (std::string& w : argv_text) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // With this end still open here, a child that died without printing a newline would leave the
  // read loop waiting forever.
  close(out[1]);
  // Its first line is the port it listens on.
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  port_ = std::atoi(line.c_str());
}

FaultServer::~FaultServer() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace orv
