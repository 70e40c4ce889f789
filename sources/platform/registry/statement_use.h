// The small helpers that every use of the registry's prepared statements shares.
#pragma once

#include <sqlite3.h>

#include <string_view>

namespace qor::registry {

// Resets a cached statement when the scope that stepped it ends.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  ~Use() { sqlite3_reset(s_); }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* operator*() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

// SQLite reads a null pointer as SQL NULL, so empty names and empty data get a real address.
inline void BindText(sqlite3_stmt* s, int i, std::u16string_view text) {
  sqlite3_bind_text16(s, i, text.empty() ? u"" : text.data(), static_cast<int>(text.size() * sizeof(char16_t)),
                      SQLITE_STATIC);
}

// Runs a statement that gives no rows and leaves it ready for the next use.
inline int StepOnce(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  return rc;
}

}  // namespace qor::registry
