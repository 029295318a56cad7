/*
 * Lists a directory with FindFirstFileW and FindNextFileW, names going out as UTF-8 and failures
 * as errno values. Opening the search already yields an entry, which waits in the heap-allocated
 * Listing until the first Next hands it out.
 */
#include <windows.h>

#include <cerrno>

#include "door/platform/directory.h"
#include "door/platform/win32_text.h"

namespace lnr {

namespace {

int failAfter = -1;

struct Listing {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
};

}  // namespace

DirectoryListing::DirectoryListing(const std::string& dir) {
  auto* l = new Listing;
  std::wstring pattern = WidePath(dir.empty() ? std::string(".") : dir);
  // The search takes a pattern, not a directory: a\b becomes a\b\*, and a path already ending in a
  // separator gains only the star.
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  l->find = ::FindFirstFileW(pattern.c_str(), &l->data);
  if (l->find == INVALID_HANDLE_VALUE) {
    openError_ = ErrnoOf(::GetLastError());
    delete l;
    return;
  }
  handle_ = l;
}

DirectoryListing::~DirectoryListing() {
  auto* l = static_cast<Listing*>(handle_);
  if (!l) return;
  ::FindClose(l->find);
  delete l;
}

bool DirectoryListing::Next(std::string& name, int& error) {
  auto* l = static_cast<Listing*>(handle_);
  if (!l) return false;
  if (failAfter == 0) {
    error = EOVERFLOW;
    return false;
  }
  if (failAfter > 0) --failAfter;
  if (!first_) {
    // Each call overwrites data, so the entry from the open must be handed out before this runs.
    if (!::FindNextFileW(l->find, &l->data)) {
      DWORD why = ::GetLastError();
      if (why != ERROR_NO_MORE_FILES) error = ErrnoOf(why);
      return false;
    }
  }
  first_ = false;
  name = Utf8Of(l->data.cFileName);
  return true;
}

void SetDirectoryReadsFailAfterForTests(int after) { failAfter = after; }

}  // namespace lnr
