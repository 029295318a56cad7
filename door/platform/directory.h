// Reading a directory's entries where a failed read is told from the end of the listing
// (readdir() gives NULL for both, and only errno tells them apart).
#pragma once

#include <string>

namespace lnr {

class DirectoryListing {
 public:
  // Opens dir for listing; Opened() false (OpenError() the errno) when it cannot be.
  explicit DirectoryListing(const std::string& dir);
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  bool Opened() const { return handle_ != nullptr; }
  int OpenError() const { return openError_; }
  // The next entry's name ("." and ".." among them), or false at the end and on an error;
  // error is set to the errno of a failed read (EOVERFLOW, EIO, ...) and left as it was at
  // the end.
  bool Next(std::string& name, int& error);

 private:
  void* handle_ = nullptr;
  int openError_ = 0;
  bool first_ = true;  // Windows: the first entry came with the open
};

// For tests: every listing fails with EOVERFLOW after `after` entries while this is set
// (negative: the system's listings, the default).
void SetDirectoryReadsFailAfterForTests(int after);

}  // namespace lnr
