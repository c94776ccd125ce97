// What the PNG writer works in: the packed rows, the file laid out around
// their compressed stream, and the compressor's tables. They are made at
// the first picture and kept for the next, so that a batch makes them
// once; whoever writes pictures owns one and hands it to the writer, and
// it goes when its owner does. (The writer, in screen_file.cpp, is the
// only one that looks inside.)
#pragma once

#include <memory>

namespace kalmur {

class PngWorkspace {
 public:
  PngWorkspace();
  ~PngWorkspace();
  PngWorkspace(const PngWorkspace&) = delete;
  PngWorkspace& operator=(const PngWorkspace&) = delete;

  struct Parts;
  Parts& parts() { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

}  // namespace kalmur
