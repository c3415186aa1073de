#pragma once
// A fault server of fault_server.py, started for one test and killed at its end.

#include <string>
#include <vector>

namespace orv {

class FaultServer {
 public:
  // The words after the script's name: "pop3 STATE COUNT FAULT [uidl|nouidl]" or
  // "smtp STATE FAULT".
  explicit FaultServer(const std::vector<std::string>& words);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  bool started() const { return port_ > 0; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace orv
