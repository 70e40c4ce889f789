// A parent window for list view tests: it answers LVN_GETDISPINFO with "Row <n>" (column 0) or
// "<n>.<column>", and notes every notification it hears.
#pragma once

#include <windows.h>

#include "screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {

struct Heard {
  UINT code;
  int item;
  UINT newState = 0;
  WORD key = 0;
};

// On the device's small screen, so controls have its small sizes; the owner window is the parent.
class ListViewTest : public ScreenFixture {
 protected:
  ListViewTest();
  void SetUp() override;
  void TearDown() override;

  // A report-view list view filling the parent (240 x 200 client) with one column 200 wide.
  HWND MakeList(DWORD style, int count = 0);
  std::vector<int> AskedRows() const { return asked_; }
  void ForgetHeard() {
    asked_.clear();
    heard_.clear();
  }
  std::vector<UINT> Codes() const;
  void Paint(HWND list);  // paints whatever is invalid, now
  static std::u16string TextOf(HWND list, int row, int column = 0);

  static LRESULT CALLBACK ParentProc(HWND, UINT, WPARAM, LPARAM);
  static ListViewTest* current_;

  std::vector<int> asked_;  // rows asked for through LVN_GETDISPINFO, in order
  std::vector<Heard> heard_;
  LRESULT refuseChanges_ = 0;  // answer to LVN_ITEMCHANGING
  int refuseLosing_ = -1;      // a row whose losing its selection the parent refuses
};

}  // namespace qor::test
