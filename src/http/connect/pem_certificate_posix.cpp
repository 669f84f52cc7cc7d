#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstring>
#include <string_view>

#include "http/connect/pem_certificate.h"

namespace http {

namespace {

// A text read as the library reads a file: a line at a time, of which what follows a NUL byte is
// lost (the reader of a file measures each line as a C string). A memory source would hand on
// the bytes after a NUL, and read some blocks otherwise than the library's loader does.
struct Source {
  std::string_view text;
  std::size_t at = 0;
};

int getLine(BIO* bio, char* into, int size) {
  auto* source = static_cast<Source*>(BIO_get_data(bio));
  if (size <= 0) return 0;
  const std::string_view window =
      source->text.substr(source->at, static_cast<std::size_t>(size) - 1);
  const std::size_t feed = window.find('\n');
  const std::string_view line =
      feed == std::string_view::npos ? window : window.substr(0, feed + 1);
  std::memcpy(into, line.data(), line.size());
  into[line.size()] = '\0';
  source->at += line.size();
  return static_cast<int>(std::strlen(into));
}

int readBytes(BIO* bio, char* into, int size) {
  auto* source = static_cast<Source*>(BIO_get_data(bio));
  if (size <= 0) return 0;
  const std::string_view bytes = source->text.substr(source->at, static_cast<std::size_t>(size));
  std::memcpy(into, bytes.data(), bytes.size());
  source->at += bytes.size();
  return static_cast<int>(bytes.size());
}

long control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

// One method for every read of the run, made on the first use and kept to the end.
BIO_METHOD* fileLikeText() {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "PEM text");
    if (made != nullptr) {
      BIO_meth_set_gets(made, getLine);
      BIO_meth_set_read(made, readBytes);
      BIO_meth_set_ctrl(made, control);
    }
    return made;
  }();
  return method;
}

}  // namespace

int refusePassPhrase(char*, int, int, void*) { return -1; }

X509* readPemCertificate(std::string_view block, bool withTrustSettings) {
  BIO_METHOD* method = fileLikeText();
  if (method == nullptr) return nullptr;
  // Nothing of a failed decoding may stay queued: the handshake reports the queue's errors.
  ERR_set_mark();
  Source source{block};
  X509* certificate = nullptr;
  if (BIO* bio = BIO_new(method)) {
    BIO_set_data(bio, &source);
    BIO_set_init(bio, 1);
    certificate = withTrustSettings ? PEM_read_bio_X509_AUX(bio, nullptr, refusePassPhrase, nullptr)
                                    : PEM_read_bio_X509(bio, nullptr, refusePassPhrase, nullptr);
    BIO_free(bio);
  }
  ERR_pop_to_mark();
  return certificate;
}

}  // namespace http
