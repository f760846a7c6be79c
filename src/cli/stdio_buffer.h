// A stream buffer straight over a C standard file, with no buffer of its own: what goes
// through it is in the FILE's order with everything else written there (std::cout and
// std::cerr are made the same way), and a stream built over it costs no locale of the
// C++ library's own beyond the stream's.
#pragma once

#include <cerrno>
#include <cstdio>
#include <streambuf>

namespace cli {

class StdioBuffer final : public std::streambuf {
public:
  explicit StdioBuffer(std::FILE* file) : file_(file) {}
  // The system's error number of the first write or flush that failed, 0 while none has.
  int error() const { return error_; }

protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return flushed() ? 0 : c;
    return std::fputc(c, file_) == EOF ? failed(traits_type::eof()) : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t written = std::fwrite(s, 1, std::size_t(n), file_);
    return written == std::size_t(n) ? n : failed(std::streamsize(written));
  }
  int_type underflow() override {
    const int c = std::getc(file_);
    if (c != EOF) std::ungetc(c, file_);
    return c == EOF ? traits_type::eof() : traits_type::to_int_type(char(c));
  }
  int_type uflow() override {
    const int c = std::getc(file_);
    return c == EOF ? traits_type::eof() : traits_type::to_int_type(char(c));
  }
  int_type pbackfail(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    return std::ungetc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    return std::streamsize(std::fread(s, 1, std::size_t(n), file_));
  }
  int sync() override { return flushed() ? 0 : -1; }

private:
  template <typename T> T failed(T result) {
    if (error_ == 0) error_ = errno;
    return result;
  }
  bool flushed() { return std::fflush(file_) == 0 || failed(false); }

  std::FILE* file_;
  int error_ = 0;
};

} // namespace cli
