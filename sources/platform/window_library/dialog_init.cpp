// Dialog initialisation data: records of control id (16 bits), message (16 bits), text length
// with its terminator (32 bits) and the text in the device's 8-bit code page; a 0 id ends them.
#include <window_library/dialog_init.h>

#include <cstring>
#include <vector>

namespace window_library {
namespace {

// The messages the data names: the 16-bit forms the resource tools write, and ours.
constexpr WORD kComboAddString16 = 0x0403;
constexpr WORD kListAddString16 = 0x0401;
constexpr WORD kListAddString = 0x0180;

WORD ReadWord(const BYTE* at) { return static_cast<WORD>(at[0] | (at[1] << 8)); }
DWORD ReadDword(const BYTE* at) {
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<DWORD>(at[3]) << 24);
}

}  // namespace

BOOL ApplyDialogInit(HWND dialog, const BYTE* data, size_t size) {
  if (!data) return FALSE;
  size_t at = 0;
  for (;;) {
    if (size - at < 2) return FALSE;
    const WORD control = ReadWord(data + at);
    if (control == 0) return TRUE;
    if (size - at < 8) return FALSE;
    const WORD message = ReadWord(data + at + 2);
    const DWORD length = ReadDword(data + at + 4);
    at += 8;
    if (length > size - at) return FALSE;
    UINT native = 0;
    if (message == kComboAddString16 || message == CB_ADDSTRING) native = CB_ADDSTRING;
    else if (message == kListAddString16 || message == kListAddString) native = kListAddString;
    else return FALSE;
    // The text stops at its terminator, or at the record's end when it has none.
    const auto* text = reinterpret_cast<const char*>(data + at);
    const size_t bytes = strnlen(text, length);
    std::vector<WCHAR> wide(bytes + 1, 0);
    if (bytes) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(bytes), wide.data(), static_cast<int>(bytes));
    SendDlgItemMessageW(dialog, control, native, 0, reinterpret_cast<LPARAM>(wide.data()));
    at += length;
  }
}

BOOL ExecuteDialogInit(HWND dialog, HINSTANCE instance, int dialogId) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCE(dialogId), RT_DLGINIT);
  if (!found) return TRUE;
  const void* data = LockResource(LoadResource(instance, found));
  return ApplyDialogInit(dialog, static_cast<const BYTE*>(data), SizeofResource(instance, found));
}

}  // namespace window_library
