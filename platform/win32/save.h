// Internal: writing a file whole (temporary file, fsync, rename over, fsync of the folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::internal {

class WholeFileWriter {
 public:
  WholeFileWriter() = default;
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;
  ~WholeFileWriter();  // abandons an uncommitted file

  // Starts a file that will replace `target` (a resolved name on disk). False, with the last
  // error set, when the target is read-only, a folder, or no temporary file can be made.
  bool Begin(const std::string& target);
  // False (and every later Commit fails) when the bytes could not all be written.
  bool Write(const void* data, size_t size);
  // Flushes and renames over the target; on any failure removes the temporary file, keeps the
  // old target and returns false with the last error set.
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();

  bool failed() const { return failed_; }
  int fd() const { return fd_; }
  int64_t written() const { return written_; }

 private:
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  bool failed_ = false;
  int64_t written_ = 0;
};

}  // namespace platform::internal
