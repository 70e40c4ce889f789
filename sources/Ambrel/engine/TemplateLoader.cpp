/*
 * Reads a template file whole, in 1024-byte pieces. It then resets the shared template global
 * scope to declare only CityCode and hands the text to the caller's compiler. Any failure leaves
 * *root null and returns false. A message box explains the failure only on forced runs.
 */
#include "engine/TemplateLoader.h"

#include <windows.h>
#include <win/message_box.h>

#include <string>

namespace qor::ambrel {

namespace {

constexpr DWORD kReadPiece = 1024;
constexpr UINT kErrorBoxStyle = MB_ICONERROR | MB_SETFOREGROUND;

void ShowError(LPCWSTR text) { MessageBoxW(nullptr, text, kServiceCaption, kErrorBoxStyle); }

bool ReadWholeFile(LPCWSTR path, std::string& text) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  // A missing or unreadable file fails here before any text is read.
  if (file == INVALID_HANDLE_VALUE) return false;
  char piece[kReadPiece];
  DWORD read = 0;
  bool ok = true;
  for (;;) {
    if (!ReadFile(file, piece, kReadPiece, &read, nullptr)) {
      ok = false;
      break;
    }
    // ReadFile reporting 0 bytes means end of file.
    if (read == 0) break;
    text.append(piece, read);
  }
  // The handle is closed on both the end and the error paths. On error the partial text is
  // discarded by the caller.
  CloseHandle(file);
  return ok;
}

}  // namespace

bool LoadTemplate(LPCWSTR path, bool forced, CTemplateCompiler& compiler, CTemplateNode** root) {
  *root = nullptr;
  std::string text;
  if (path == nullptr || !ReadWholeFile(path, text)) {
    if (forced) {
      WCHAR message[600];
      swprintf(message, 600, u"Error loading weather template file \"%s\".", path ? path : u"");
      ShowError(message);
    }
    return false;
  }
  // The global scope is shared between compiles, so it is cleared before each one. CityCode is
  // then declared as a string, matching the city code a run passes to the interpreter.
  TemplateGlobalScope().ClearScope();
  TemplateGlobalScope().Declare("CityCode", kTemplateStringType);
  int line = 0;
  const int code = compiler.Compile(text.data(), static_cast<int>(text.size()), root, &line);
  if (code != kCompileSucceeded) {
    *root = nullptr;
    if (forced) {
      WCHAR message[300];
      swprintf(message, 300, u"Error compiling weather template (error %u). %s at line %u",
               static_cast<unsigned>(code), CTemplateCompiler::GetErrorText(code), static_cast<unsigned>(line));
      ShowError(message);
    }
    return false;
  }
  return true;
}

}  // namespace qor::ambrel
