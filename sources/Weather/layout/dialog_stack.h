// The stack of open dialog contents of a host window or of a form: push modes with their event
// sequences, closing, and the busy flag that turns nested pushes and pops into no-ops.
#pragma once

#include "dialog_content.h"

#include <mutex>
#include <vector>

namespace XmlLayouts {

class CDialogStack {
 public:
  CDialogStack() = default;
  CDialogStack(const CDialogStack&) = delete;
  CDialogStack& operator=(const CDialogStack&) = delete;
  ~CDialogStack();

  // Attaches the object, closes or covers what the mode says and puts the content on top.
  // False while busy.
  bool Push(CDialogContent* content, int mode, IUnknown* object);
  // Closes the top dialog; the last one only with closeLast. True when one closed.
  bool Close(bool closeLast);
  // Closes every dialog above the bottom one, or every one.
  void CloseToBottom(bool all);
  // Drops every content without events (the owner is going away).
  void Release();

  CRefPtr<CDialogContent> Top();
  // The content under an overlay, null when the top is no overlay.
  CRefPtr<CDialogContent> UnderOverlay();
  bool IsOverlay();
  int Count();

 private:
  class CBusyScope;
  // The top content hears that it closed and leaves the stack.
  void CloseTop();
  std::recursive_mutex m_lock;
  std::vector<CRefPtr<CDialogContent>> m_contents;  // bottom first
  bool m_overlay = false;
  bool m_busy = false;
};

}  // namespace XmlLayouts
