#pragma once
// A TCP relay between the retriever and the real Dovecot that breaks one connection on
// purpose: a real server's bytes, cut where a real network failure would cut them.

#include <cstddef>
#include <string>
#include <thread>

namespace orv {

class Pop3FaultProxy {
 public:
  enum class Fault {
    cut_during_retr,         // after RETR `message`, pass `bytes` bytes of the answer, then drop
    close_before_quit_reply  // pass QUIT on to the server, then close without its reply
  };
  Pop3FaultProxy(const std::string& upstream, Fault fault, int message = 0, size_t bytes = 0);
  ~Pop3FaultProxy();
  Pop3FaultProxy(const Pop3FaultProxy&) = delete;
  Pop3FaultProxy& operator=(const Pop3FaultProxy&) = delete;

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  void relay();
  std::string upstream_host_;
  int upstream_port_ = 0;
  Fault fault_;
  int message_;
  size_t bytes_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace orv
