/*
 * Runs an OpenSSL client session over two memory buffers instead of a socket: feed() fills the
 * input one, and step() moves what OpenSSL put in the other to output_. After start(), handshake()
 * is repeated until it returns ok, and then read() and write() carry the data. Those three hand
 * their OpenSSL result to step(), which turns it into a TlsStep and sets error_ on failure. There
 * handshake_done and peer_closed decide whether an ended connection counts as closed or failed.
 */
#include "platform/net/tls_engine.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace platform {

struct TlsEngine::State {
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
  BIO* input = nullptr;   // owned by ssl
  BIO* output = nullptr;  // owned by ssl
  bool handshake_done = false;
  bool peer_closed = false;
  // SSL_free also frees both buffers once SSL_set_bio has handed them over, so they are not freed
  // here.
  ~State() {
    if (ssl != nullptr) SSL_free(ssl);
    if (context != nullptr) SSL_CTX_free(context);
  }
};

namespace {

bool is_numeric_address(const std::string& host) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
         inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The first queued OpenSSL error as text; the queue is emptied.
std::string openssl_reason() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "the connection was closed";
  const char* reason = ERR_reason_error_string(code);
  if (reason != nullptr) return reason;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

TlsEngine::TlsEngine() = default;
TlsEngine::~TlsEngine() = default;

bool TlsEngine::start(const std::string& host, const std::string& ca_file) {
  state_ = std::make_unique<State>();
  host_ = host;
  output_.clear();
  error_.clear();
  // SSL_get_error looks at this thread's error queue, so an entry left by earlier OpenSSL work
  // could be taken for a failure of this session.
  ERR_clear_error();
  State& s = *state_;
  s.context = SSL_CTX_new(TLS_client_method());
  if (s.context == nullptr) {
    error_ = "TLS: cannot set up a session: " + openssl_reason();
    return false;
  }
  SSL_CTX_set_min_proto_version(s.context, TLS1_2_VERSION);
  SSL_CTX_set_verify(s.context, SSL_VERIFY_PEER, nullptr);
  // The protocols above end their own texts, so a peer that just drops the connection cuts
  // nothing that could pass for whole.
  SSL_CTX_set_options(s.context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  if (ca_file.empty()) {
    if (SSL_CTX_set_default_verify_paths(s.context) != 1) {
      error_ = "TLS: cannot load the system's trusted certificates: " + openssl_reason();
      return false;
    }
  } else if (SSL_CTX_load_verify_locations(s.context, ca_file.c_str(), nullptr) != 1) {
    error_ = "TLS: cannot load the CA file " + ca_file + ": " + openssl_reason();
    return false;
  }
  s.ssl = SSL_new(s.context);
  s.input = BIO_new(BIO_s_mem());
  s.output = BIO_new(BIO_s_mem());
  if (s.ssl == nullptr || s.input == nullptr || s.output == nullptr) {
    if (s.input != nullptr) BIO_free(s.input);  // not yet handed to the session
    if (s.output != nullptr) BIO_free(s.output);
    error_ = "TLS: cannot set up a session: " + openssl_reason();
    return false;
  }
  BIO_set_mem_eof_return(s.input, -1);  // empty means "more to come" until the peer closes
  SSL_set_bio(s.ssl, s.input, s.output);
  // The server name extension carries DNS names only, so a numeric address is just matched against
  // the IP addresses in the certificate, while a name is both sent and matched.
  bool host_set;
  if (is_numeric_address(host)) {
    host_set = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(s.ssl), host.c_str()) == 1;
  } else {
    host_set = SSL_set_tlsext_host_name(s.ssl, host.c_str()) == 1 &&
               SSL_set1_host(s.ssl, host.c_str()) == 1;
  }
  if (!host_set) {
    error_ = "TLS: cannot check a certificate for the host name " + host;
    return false;
  }
  SSL_set_connect_state(s.ssl);
  return true;
}

// Takes the return value of the OpenSSL call just made, with no other call on the session in
// between. The output is collected before the result is judged, so that an alert written by a
// failing call can still reach the peer.
TlsStep TlsEngine::step(int result) {
  State& s = *state_;
  char buffer[4096];
  for (int n; (n = BIO_read(s.output, buffer, sizeof buffer)) > 0;) output_.append(buffer, n);
  if (result > 0) return TlsStep::ok;
  switch (SSL_get_error(s.ssl, result)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      // No more bytes can come from a peer that has closed, so asking for input would leave the
      // caller waiting for nothing.
      if (s.peer_closed) break;
      return TlsStep::needs_input;
    case SSL_ERROR_ZERO_RETURN:
      if (!s.handshake_done) break;  // a session that never began has failed
      ERR_clear_error();
      return TlsStep::closed;
    default:
      break;
  }
  if (s.handshake_done) {
    // After the handshake an ended connection is the peer leaving, whatever its manners.
    if (s.peer_closed) {
      ERR_clear_error();
      return TlsStep::closed;
    }
    error_ = "TLS: connection with " + host_ + " failed: " + openssl_reason();
    return TlsStep::failed;
  }
  // This stays X509_V_OK unless checking the certificate went wrong, which tells a distrusted
  // certificate from other handshake failures.
  long verified = SSL_get_verify_result(s.ssl);
  if (verified != X509_V_OK) {
    ERR_clear_error();
    error_ =
        "TLS: certificate of " + host_ + " not trusted: " + X509_verify_cert_error_string(verified);
  } else {
    error_ = "TLS: handshake with " + host_ + " failed: " + openssl_reason();
  }
  return TlsStep::failed;
}

TlsStep TlsEngine::handshake() {
  if (!state_ || state_->ssl == nullptr) return TlsStep::failed;
  TlsStep result = step(SSL_do_handshake(state_->ssl));
  if (result == TlsStep::ok) state_->handshake_done = true;
  return result;
}

TlsStep TlsEngine::write(const char* data, size_t size, size_t& bytes_r) {
  bytes_r = 0;
  if (!state_ || state_->ssl == nullptr) return TlsStep::failed;
  if (size == 0) return TlsStep::ok;
  // On ok the whole of `size` was taken, since partial writes are not enabled. After needs_input
  // OpenSSL expects the same data again.
  TlsStep result = step(SSL_write_ex(state_->ssl, data, size, &bytes_r));
  return result;
}

TlsStep TlsEngine::read(char* buffer, size_t size, size_t& bytes_r) {
  bytes_r = 0;
  if (!state_ || state_->ssl == nullptr) return TlsStep::failed;
  return step(SSL_read_ex(state_->ssl, buffer, size, &bytes_r));
}

bool TlsEngine::has_input() const {
  if (!state_ || state_->ssl == nullptr) return false;
  // The first part counts decrypted bytes, the second encrypted ones. The latter may be an
  // incomplete record, so read() can still answer needs_input after true.
  return SSL_pending(state_->ssl) > 0 || BIO_ctrl_pending(state_->input) > 0;
}

void TlsEngine::feed(const char* data, size_t size) {
  if (!state_ || state_->ssl == nullptr) return;
  if (size == 0) {
    state_->peer_closed = true;
    // From here an empty input buffer reads as end of file instead of "try again". Bytes fed
    // earlier are still read first.
    BIO_set_mem_eof_return(state_->input, 0);
    return;
  }
  BIO_write(state_->input, data, static_cast<int>(size));
}

std::string TlsEngine::version() const {
  if (!state_ || state_->ssl == nullptr) return "";
  return SSL_get_version(state_->ssl);
}

}  // namespace platform
