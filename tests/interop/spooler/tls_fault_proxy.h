#pragma once
// A TCP relay between the spooler and a real server that plays the attacker or the broken
// network of the TLS tests, for one connection, keeping every byte the client sent.

#include <cstddef>
#include <string>
#include <thread>

class TlsFaultProxy {
 public:
  enum class Fault {
    hide_upgrade,     // the downgrade: STARTTLS vanishes from EHLO, STLS is refused
    cut_from_client,  // passes `bytes` bytes from the client, then drops both connections
    cut_from_server,  // passes `bytes` bytes from the server, then drops both connections
  };
  TlsFaultProxy(const std::string& upstream, Fault fault, size_t bytes = 0);
  ~TlsFaultProxy();
  TlsFaultProxy(const TlsFaultProxy&) = delete;
  TlsFaultProxy& operator=(const TlsFaultProxy&) = delete;

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Ends the relay; then everything the client sent.
  const std::string& client_bytes();

 private:
  void relay();
  std::string upstream_host_;
  int upstream_port_ = 0;
  Fault fault_;
  size_t bytes_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string from_client_;
};
