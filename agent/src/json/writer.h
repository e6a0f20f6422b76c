#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "json/value.h"

namespace ombrix::json {

// Where compact JSON text goes. write() returns false when the output failed;
// writing stops at the first failure.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool write(std::string_view bytes) = 0;
};

class StringSink final : public Sink {
 public:
  bool write(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

// Counts the bytes written and keeps none: an answer's size without its text.
class CountingSink final : public Sink {
 public:
  bool write(std::string_view bytes) override {
    written += bytes.size();
    return true;
  }
  std::size_t written = 0;
};

// Writes through a stdio stream (its own buffer; no flush).
class FileSink final : public Sink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool write(std::string_view bytes) override;

 private:
  std::FILE* file_;
};

// Writes `value` in the compact form: no white space, members in ascending byte
// order, strings escaped, doubles in their shortest round-trip form. Returns
// false when the sink failed.
bool write_compact(const Value& value, Sink& sink);

// Convenience for tests and small texts.
std::string to_compact_string(const Value& value);

// The double form used in output and in error texts ("1.5", "1.0", "1e+20",
// "-0.0"). Non-finite values read "NaN", "inf" and "-inf" here; the writer
// itself writes them as null.
std::string format_double(double d);

}  // namespace ombrix::json
