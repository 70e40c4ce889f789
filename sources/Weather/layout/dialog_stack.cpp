/*
 * Keeps one owner's dialog contents bottom first and sends each content the events of its place in
 * the stack. Push attaches the object and sends ATTACHED, then closes, covers or overlays the old
 * top as the mode says, and sends TOP once the new content is on top. Close and CloseToBottom send
 * UNCOVERED to the content that will be revealed before closing, and ACTIVE_AGAIN to the new top
 * afterwards. Each of these holds the recursive lock and the busy flag, so a push or close made
 * from an event handler on the same thread gets false or does nothing.
 */
#include "dialog_stack.h"

namespace XmlLayouts {

// Sets the flag for its lifetime and clears it on every way out, including an exception thrown by
// an event handler.
class CDialogStack::CBusyScope {
 public:
  explicit CBusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
  ~CBusyScope() { m_busy = false; }
  CBusyScope(const CBusyScope&) = delete;
  CBusyScope& operator=(const CBusyScope&) = delete;

 private:
  bool& m_busy;
};

CDialogStack::~CDialogStack() { Release(); }

void CDialogStack::CloseTop() {
  // Needs a non-empty stack. CLOSED is sent while the content is still in the stack.
  const CRefPtr<CDialogContent> top = m_contents.back();
  top->SendEvent(DIALOG_EVENT_CLOSED, 0, nullptr);
  m_contents.pop_back();
}

bool CDialogStack::Push(CDialogContent* content, int mode, IUnknown* object) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_busy || !content) return false;
  CBusyScope busy(m_busy);
  // The content is referenced from here on, so it stays alive through the events below even if
  // closing the old top drops its other references.
  const CRefPtr<CDialogContent> pushed(content);
  content->AttachDialogObject(object);
  content->SendEvent(DIALOG_EVENT_ATTACHED, 0, nullptr);
  switch (mode) {
    case DIALOG_PUSH_REPLACE:
      if (!m_contents.empty()) CloseTop();
      break;
    case DIALOG_PUSH_CLEAR:
      while (!m_contents.empty()) CloseTop();
      break;
    case DIALOG_PUSH_COVER:
      if (!m_contents.empty()) m_contents.back()->SendEvent(DIALOG_EVENT_COVERED, 0, nullptr);
      break;
    case DIALOG_PUSH_OVERLAY:
      if (!m_contents.empty()) {
        const CRefPtr<CDialogContent> top = m_contents.back();
        // An overlay pushed over an overlay closes the old one instead of stacking on it, so at
        // most one overlay stands on the content beneath. Every push mode then resets m_overlay
        // below.
        if (m_overlay) {
          CloseTop();
        } else {
          top->SendEvent(DIALOG_EVENT_OVERLAID, 0, nullptr);
        }
      }
      break;
    default:
      break;
  }
  m_contents.push_back(pushed);
  m_overlay = mode == DIALOG_PUSH_OVERLAY;
  content->SendEvent(DIALOG_EVENT_TOP, 0, nullptr);
  return true;
}

bool CDialogStack::Close(bool closeLast) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_busy) return false;
  // Without closeLast at least two contents are needed: with one content, Close(false) answers
  // false while Close(true) closes it.
  if (m_contents.size() < (closeLast ? 1u : 2u)) return false;
  CBusyScope busy(m_busy);
  if (m_contents.size() >= 2) m_contents[m_contents.size() - 2]->SendEvent(DIALOG_EVENT_UNCOVERED, 0, nullptr);
  CloseTop();
  m_overlay = false;
  if (!m_contents.empty()) {
    const CRefPtr<CDialogContent> current = m_contents.back();
    current->SendEvent(DIALOG_EVENT_ACTIVE_AGAIN, 0, nullptr);
  }
  return true;
}

void CDialogStack::CloseToBottom(bool all) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  if (m_busy) return;
  CBusyScope busy(m_busy);
  // With all false and more than one content, the bottom hears UNCOVERED first. With all true, no
  // content hears UNCOVERED or ACTIVE_AGAIN.
  if (!all && m_contents.size() > 1) m_contents.front()->SendEvent(DIALOG_EVENT_UNCOVERED, 0, nullptr);
  const size_t keep = all ? 0 : 1;
  while (m_contents.size() > keep) CloseTop();
  m_overlay = false;
  if (!m_contents.empty()) {
    const CRefPtr<CDialogContent> current = m_contents.back();
    current->SendEvent(DIALOG_EVENT_ACTIVE_AGAIN, 0, nullptr);
  }
}

void CDialogStack::Release() {
  // The contents are moved out under the lock and dropped after it, so destructors run without the
  // lock held and see the stack already empty. Release does not check the busy flag.
  std::vector<CRefPtr<CDialogContent>> dropped;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    dropped.swap(m_contents);
    m_overlay = false;
  }
  while (!dropped.empty()) dropped.pop_back();  // top first
}

CRefPtr<CDialogContent> CDialogStack::Top() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_contents.empty() ? CRefPtr<CDialogContent>() : m_contents.back();
}

CRefPtr<CDialogContent> CDialogStack::UnderOverlay() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Null unless the top was pushed as an overlay and a content lies beneath it.
  if (!m_overlay || m_contents.size() < 2) return {};
  return m_contents[m_contents.size() - 2];
}

bool CDialogStack::IsOverlay() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_overlay;
}

int CDialogStack::Count() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return static_cast<int>(m_contents.size());
}

}  // namespace XmlLayouts
