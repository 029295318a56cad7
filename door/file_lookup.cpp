#include "door/file_lookup.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace lnr {

namespace {

bool IsFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::string> FindFile(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (IsFile(name)) return name;
  size_t slash = name.rfind('/');
  std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return std::nullopt;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(d.get())) {
    if (strcasecmp(e->d_name, base.c_str()) != 0) continue;
    std::string path = slash == std::string::npos ? std::string(e->d_name) : dir + e->d_name;
    if (!IsFile(path)) continue;
    // Several spellings: take the first in name order, so every node picks the same one.
    if (!found || path < *found) found = path;
  }
  return found;
}

bool ReadFileBytes(const std::string& name, std::string& bytes) {
  auto path = FindFile(name);
  if (!path) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path->c_str(), "rb"), std::fclose);
  if (!f) return false;
  bytes.clear();
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
  return !std::ferror(f.get());
}

bool ReadTextLines(const std::string& name, std::vector<std::string>& lines) {
  std::string bytes;
  if (!ReadFileBytes(name, bytes)) return false;
  lines = SplitLines(bytes);
  return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = next;
  }
  return lines;
}

}  // namespace lnr
