// The sample sheet of fixtures/sample_sheet.qrc: three pages run in a full-screen property sheet,
// each telling what it hears from the sheet.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

namespace sample_sheet {

inline constexpr int kFirstTemplate = 230;
inline constexpr int kPages = 3;

// What the pages heard, in order ("create 1", "setactive 1", "apply 0", ...); filled on the
// sheet's thread, read on any.
class Heard {
 public:
  void Add(std::string line);
  std::vector<std::string> Lines();

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

// The short name a page's log gives a sheet notification; null for others.
const char* NotificationName(UINT code);

// Runs the sheet over `owner` from the resources of the calling program, on page `start`.
INT_PTR Run(HWND owner, int start, Heard* heard);

}  // namespace sample_sheet
