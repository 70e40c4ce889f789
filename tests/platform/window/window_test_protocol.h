// Messages the window tests and their second process agree on.
#pragma once

#include <win/window.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace qor::test::protocol {

constexpr UINT kAskBack = WM_USER + 1;     // child sends kAnswerBack(lParam) to wParam, returns its answer + 1
constexpr UINT kAnswerBack = WM_USER + 2;  // test window answers wParam + 1
constexpr UINT kStartStorm = WM_USER + 3;  // posted: child sends lParam kAnswerBack to wParam, then posts kStormDone
constexpr UINT kDouble = WM_USER + 4;      // returns wParam * 2
constexpr UINT kHang = WM_USER + 5;        // never answers
constexpr UINT kStormDone = WM_USER + 6;   // lParam: answers that were right
constexpr UINT kBroadcastSeen = WM_USER + 7;
constexpr UINT kInSend = WM_USER + 16;
// Any message whose wParam or lParam is kProbeMark is noted by the child's window and answered
// kProbeAnswer; kProbeSeen answers 1 when the message numbered wParam was noted, and -1 until the
// posted kProbeFlush has been handled (posts before it have been by then).
constexpr UINT kProbeSeen = WM_USER + 17;
constexpr UINT kProbeFlush = WM_USER + 18;
constexpr uint64_t kProbeMark = 0x5A5A5A5A5Aull;
constexpr LRESULT kProbeAnswer = 0x5EE;
// kCount with wParam 1, 2, 3, ... is counted; kCounted answers the count, or -1 once one arrived
// out of order (a wParam not above the one before).
constexpr UINT kCount = WM_USER + 19;
// Private messages the class of window_test_child serve-declaring declares: kOwnPointer carries
// pointers, kOwnPointerUnlessZero a pointer in lParam when it is not 0.
constexpr UINT kOwnPointer = WM_APP + 77;
constexpr UINT kOwnPointerUnlessZero = WM_APP + 78;
constexpr UINT kCounted = WM_USER + 20;
// Answers the Fnv1a of the bytes of the last WM_COPYDATA the window took, -1 before any.
constexpr UINT kLastCopyData = WM_USER + 21;

constexpr ULONG_PTR kPlain = 0;
constexpr ULONG_PTR kEchoReversed = 1;  // child first sends the bytes back reversed, then answers
constexpr ULONG_PTR kReversedReply = 2;

inline constexpr const WCHAR* kBroadcastName = u"QorWindowTestBroadcast";

inline uint32_t Fnv1a(const unsigned char* bytes, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

}  // namespace qor::test::protocol
